// The mail search end to end: a Maildir (with a Maildir++ sub-folder) imported with
// corvelctl into the sandbox's store, then mail_search through the official SDK client
// against the running server.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { runCorvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl');
// Each test's own limit; a limit on the describe would bound the whole group.
const timeout = 3 * defaultTimeout;

function mail(headers, body) {
    return [...headers, 'MIME-Version: 1.0', '', body, ''].join('\r\n');
}

// File name below the Maildir, and the message. Imported in this order (cur/ and new/ by
// name, then the sub-folder), so the store's item ids are 1 to 5.
const maildir = [
    [
        'cur/1741076100.1.host:2,S',
        mail(
            [
                'From: Ann Example <ann@example.org>',
                'To: Bob Example <bob@example.org>',
                'Subject: Quarterly report',
                'Date: Tue, 04 Mar 2025 09:15:00 +0100',
            ],
            'The figures are ready.\r\n\r\nFrom the team, with thanks.',
        ),
    ],
    [
        'cur/1741250000.2.host:2,FS',
        mail(
            [
                'From: =?ISO-8859-1?Q?J=FCrgen_Wei=DF?= <j@example.de>',
                'To: ann@example.org',
                'Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=',
                'Date: Thu, 06 Mar 2025 10:00:00 +0000',
            ],
            'Servus, the report looks good.',
        ),
    ],
    ['new/1741300000.3.host', mail(['From: nobody@example.org'], 'A report without subject or date.')],
    [
        '.Archive/cur/1741600000.4.host:2,S',
        mail(
            [
                'From: carol@example.net',
                'To: dave@example.net',
                'Cc: Zed Copy <zed@copy.example>',
                'Subject: Budget draft',
                'Date: Mon, 10 Mar 2025 08:00:00 -0500',
            ],
            'Numbers attached; see the report.',
        ),
    ],
    ['.Archive/tmp/1741700000.5.host', mail(['Subject: still being delivered'], 'report')],
];

describe('mail search', { skip }, () => {
    test('a Maildir imported with corvelctl is searched through the SDK client', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const root = sandbox.path('Mail');
        for (const [name, text] of maildir) {
            mkdirSync(dirname(`${root}/${name}`), { recursive: true });
            writeFileSync(`${root}/${name}`, text);
        }
        const imported = await runCorvelctl(sandbox, 'import', '--collection', '4', root);
        assert.doesNotMatch(imported.stderr, /Mail\//, 'no problem with any file');
        assert.equal(imported.stdout, `${root}: 4 imported, 0 failed\n`);
        assert.equal(imported.code, 0);
        const collections = await runCorvelctl(sandbox, 'collections');
        assert.match(collections.stdout, /^8\tLocal Folders\/Inbox\/Archive\tmessage\/rfc822,inode\/directory\trw$/m);

        // The Date lines are in the server's local time.
        const server = await sandbox.startServer({ env: { TZ: 'Europe/Berlin' } });
        const client = await sandbox.connect(server.url);

        const all = await client.callTool({ name: 'mail_search', arguments: { query: 'report' } });
        assert.equal(all.isError, false, textOf(all));
        assert.equal(
            textOf(all),
            [
                'Budget draft',
                '  From: carol@example.net',
                '  To: dave@example.net',
                '  Cc: Zed Copy <zed@copy.example>',
                '  Date: 2025-03-10T14:00:00',
                '  Folder: Archive (folder_id: 8)',
                '  Id: 4',
                'Grüße aus München',
                '  From: Jürgen Weiß <j@example.de>',
                '  To: ann@example.org',
                '  Date: 2025-03-06T11:00:00',
                '  Folder: Inbox (folder_id: 4)',
                '  Id: 2',
                'Quarterly report',
                '  From: Ann Example <ann@example.org>',
                '  To: Bob Example <bob@example.org>',
                '  Date: 2025-03-04T09:15:00',
                '  Folder: Inbox (folder_id: 4)',
                '  Id: 1',
                '(No subject)',
                '  From: nobody@example.org',
                '  Folder: Inbox (folder_id: 4)',
                '  Id: 3',
            ].join('\n'),
        );

        const limited = await client.callTool({ name: 'mail_search', arguments: { query: 'report', limit: 2 } });
        assert.deepEqual(
            [...textOf(limited).matchAll(/^ {2}Id: (\d+)$/gm)].map((match) => match[1]),
            ['4', '2'],
            'the newest two of all four matches',
        );

        const cc = await client.callTool({ name: 'mail_search', arguments: { query: ' ZED ', field: 'to' } });
        assert.equal(cc.isError, false, textOf(cc));
        assert.match(textOf(cc), /^Budget draft\n/);
        assert.match(textOf(cc), /\n {2}Id: 4$/);

        // A body line that starts with "From " stayed in its message.
        const body = await client.callTool({ name: 'mail_search', arguments: { query: 'with thanks', field: 'body' } });
        assert.match(textOf(body), /^Quarterly report\n/);

        const subjectOnly = await client.callTool({
            name: 'mail_search',
            arguments: { query: 'figures', field: 'subject' },
        });
        assert.equal(subjectOnly.isError, false);
        assert.equal(textOf(subjectOnly), 'No mail found for "figures"');

        const twoCharacters = await client.callTool({ name: 'mail_search', arguments: { query: 'üß' } });
        assert.match(textOf(twoCharacters), /^Grüße aus München\n/);

        for (const [args, message] of [
            [{ query: '   ' }, 'Argument query must be a non-empty string'],
            [{ query: 'report', field: 'Subject' }, 'Unknown mail field: Subject'],
            [{ query: 'report', field: 3 }, 'Argument field must be a string'],
            [{ query: 'report', limit: 101 }, 'Argument limit must be an integer between 1 and 100'],
            [{ query: 'report', limit: '5' }, 'Argument limit must be an integer'],
        ]) {
            const refused = await client.callTool({ name: 'mail_search', arguments: args });
            assert.equal(refused.isError, true, JSON.stringify(args));
            assert.equal(textOf(refused), message);
        }
    });

    test('the tool list describes mail_search', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const { tools } = await client.listTools();
        const search = tools.find((tool) => tool.name === 'mail_search');
        assert.ok(search, 'mail_search is listed');
        assert.equal(search.title, 'Search Mail');
        assert.equal(
            search.description,
            'Search mails in the Corvel mail folders by subject, sender, recipient or body text, most recent first',
        );
        assert.deepEqual(search.inputSchema.required, ['query']);
        assert.deepEqual(search.inputSchema.properties.field.enum, ['all', 'subject', 'from', 'to', 'body']);
        assert.equal(search.inputSchema.properties.limit.type, 'integer');
        assert.equal(search.annotations.readOnlyHint, true);
        // A new store has its mail folders and nothing in them.
        const empty = await client.callTool({ name: 'mail_search', arguments: { query: 'anything' } });
        assert.equal(empty.isError, false);
        assert.equal(textOf(empty), 'No mail found for "anything"');
    });
});
