// The tools that open a window of the mail client, end to end: the server on a private bus
// where the mail-client peer is activatable from a service file (so StartServiceByName
// really starts it), the notification peer refusing every confirmation (these tools must
// not ask), mails imported with corvelctl, and the official SDK client.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { corvelctl } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl', 'corvel-mail-client-peer', 'corvel-notification-peer');
const timeout = 3 * defaultTimeout;

const mail = (subject) =>
    [
        'From: Ann Example <ann@example.org>',
        'To: bob@example.org',
        `Subject: ${subject}`,
        'MIME-Version: 1.0',
        '',
        'Hi',
        '',
    ].join('\r\n');

function textOf(result) {
    assert.equal(result.content.length, 1, 'one text result');
    return result.content[0].text;
}

// The store's mail folders by name, and one stored mail in the Inbox and one in Drafts.
async function storeMails(sandbox, client) {
    const listing = await corvelctl(sandbox, 'collections');
    const folder = (name) => Number(listing.match(new RegExp(`^(\\d+)\\tLocal Folders/${name}\\t`, 'm'))[1]);
    const ids = {};
    for (const [name, subject] of [
        ['Inbox', 'Quarterly report'],
        ['Drafts', 'Unfinished reply'],
    ]) {
        const file = sandbox.path(`${name}.eml`);
        writeFileSync(file, mail(subject));
        await corvelctl(sandbox, 'import', '--collection', String(folder(name)), file);
    }
    for (const [key, subject] of [
        ['inbox', 'Quarterly report'],
        ['draft', 'Unfinished reply'],
    ]) {
        const found = await client.callTool({ name: 'mail_search', arguments: { query: subject, field: 'subject' } });
        ids[key] = Number(textOf(found).match(/^ {2}Id: (\d+)$/m)[1]);
    }
    return ids;
}

// A sandbox with the refusing notification peer, the server and a connected client; the
// mail-client peer is activatable when `answer` is given.
async function setUp(t, { answer } = {}) {
    const sandbox = await Sandbox.create(t);
    const notifications = await sandbox.startNotificationPeer({ mode: 'reject' });
    const log = sandbox.path('mail-client.log');
    if (answer) {
        await sandbox.addDBusService('org.veltra.quillo', [
            binary('corvel-mail-client-peer'),
            '--answer',
            answer,
            '--log',
            log,
        ]);
    }
    const server = await sandbox.startServer();
    const client = await sandbox.connect(server.url);
    const calls = () =>
        existsSync(log)
            ? readFileSync(log, 'utf8')
                  .split('\n')
                  .filter((line) => line !== '')
                  .map((line) => JSON.parse(line))
            : [];
    return { sandbox, client, notifications, calls };
}

describe('mail client bridge', { skip, timeout }, () => {
    test('each tool starts the mail client and sends its one call with typed arguments', async (t) => {
        const { sandbox, client, notifications, calls } = await setUp(t, { answer: 'true' });
        const ids = await storeMails(sandbox, client);
        assert.equal(await sandbox.nameHasOwner('org.veltra.quillo'), false, 'not running before the first call');

        const cases = [
            [
                'mail_open',
                { id: ids.inbox },
                `Mail ${ids.inbox} displayed in a read-only Quillo viewer, it can't be modified there`,
            ],
            ['mail_reply', { id: ids.inbox, strategy: 'all' }, `Reply composer opened in Quillo for mail ${ids.inbox}`],
            [
                'mail_forward',
                { id: ids.inbox, mode: 'attachment' },
                `Forward composer opened in Quillo for mail ${ids.inbox}`,
            ],
            ['mail_edit', { id: ids.draft }, `Draft mail ${ids.draft} opened in a Quillo composer`],
        ];
        for (const [name, args, expected] of cases) {
            const result = await client.callTool({ name, arguments: args });
            assert.equal(textOf(result), expected, name);
            assert.equal(result.isError, false, name);
        }
        assert.deepEqual(
            calls().map((call) => [call.interface, call.method, call.arguments]),
            [
                ['org.veltra.quillo.quillo', 'showMail', [`x:${ids.inbox}`]],
                ['org.veltra.quillo.quillo', 'replyMailWithStrategy', [`x:${ids.inbox}`, 'i:3']],
                ['org.veltra.quillo.quillo', 'forwardMail', [`x:${ids.inbox}`, 'b:true']],
                ['org.veltra.quillo.quillo', 'editMail', [`x:${ids.draft}`]],
            ],
        );
        // Showing a window changes nothing: no confirmation was asked (it would have been refused).
        assert.deepEqual(await notifications.notifications(), []);

        const setAnswer = 'org.corvel.test.MailClientPeer.SetAnswer';
        await sandbox.dbusCall('org.veltra.quillo', '/peer', setAnswer, 'string:false');
        const refused = await client.callTool({ name: 'mail_open', arguments: { id: ids.inbox } });
        assert.equal(refused.isError, true);
        assert.equal(textOf(refused), `Mail ${ids.inbox} not found or Quillo main window is not available`);
    });

    test('mails that are no drafts, ids that are no mail and bad arguments never reach the mail client', async (t) => {
        const { sandbox, client, calls } = await setUp(t, { answer: 'true' });
        const ids = await storeMails(sandbox, client);
        for (const [name, args, expected] of [
            [
                'mail_edit',
                { id: ids.inbox },
                `Mail ${ids.inbox} is not stored in a Drafts folder, it can't be edited. ` +
                    'Use mail_open or mail_reply instead',
            ],
            ['mail_edit', { id: '7' }, 'Argument id must be an integer'],
            ['mail_open', { id: 424242 }, 'Mail 424242 not found'],
            ['mail_open', { id: 0 }, 'Argument id must be a positive integer'],
            ['mail_reply', { id: 1, strategy: 'All' }, 'Argument strategy must be one of: smart, author, list, all'],
            ['mail_forward', { id: 1, mode: 3 }, 'Argument mode must be one of: inline, attachment'],
        ]) {
            const result = await client.callTool({ name, arguments: args });
            assert.equal(result.isError, true, name);
            assert.equal(textOf(result), expected);
        }
        assert.deepEqual(calls(), []);
        assert.equal(await sandbox.nameHasOwner('org.veltra.quillo'), false, 'the mail client was not started');
    });

    test('a mail client that cannot be started is an error, not a hang', async (t) => {
        const { sandbox, client } = await setUp(t);
        const ids = await storeMails(sandbox, client);
        const result = await client.callTool({ name: 'mail_reply', arguments: { id: ids.inbox } });
        assert.equal(result.isError, true);
        assert.match(textOf(result), /^Unable to start Quillo: .*org\.veltra\.quillo/);
    });

    test('the tool list describes the four tools', async (t) => {
        const { client } = await setUp(t);
        const { tools } = await client.listTools();
        const byName = Object.fromEntries(tools.map((tool) => [tool.name, tool]));
        for (const [name, title] of [
            ['mail_open', 'Open Mail'],
            ['mail_reply', 'Reply to Mail'],
            ['mail_forward', 'Forward Mail'],
            ['mail_edit', 'Edit Mail'],
        ]) {
            assert.ok(byName[name], `${name} is listed`);
            assert.equal(byName[name].title, title);
            assert.deepEqual(byName[name].inputSchema.required, ['id']);
            assert.equal(byName[name].annotations.readOnlyHint, true);
        }
        assert.deepEqual(byName.mail_reply.inputSchema.properties.strategy.enum, ['smart', 'author', 'list', 'all']);
        assert.deepEqual(byName.mail_forward.inputSchema.properties.mode.enum, ['inline', 'attachment']);
    });
});
