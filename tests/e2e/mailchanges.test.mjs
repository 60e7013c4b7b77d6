// The mail tools that change data, end to end through the SDK client: a draft written
// with the identity from the identity file, flags and a move of an imported mail, behind
// the confirmation gate with the notification peer answering; the search follows each step.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { call, corvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl', 'corvel-notification-peer');
const timeout = 3 * defaultTimeout;

// The stored bytes (hex) and flags of an item, read beside the running server.
function storedItem(sandbox, id) {
    const database = sandbox.path('data', 'corvel', 'store.sqlite');
    const query = `SELECT hex(payload), flags, collection_id FROM items WHERE id = ${Number(id)}`;
    const out = execFileSync('sqlite3', ['-readonly', '-separator', '|', database, query], { encoding: 'utf8' }).trim();
    const [payload, flags, folder] = out.split('|');
    return { payload, flags, folder: Number(folder) };
}

// One mail in the Inbox (item 1, read) and a folder Archive beside it (collection 8).
async function prepareStore(sandbox) {
    const root = sandbox.path('Mail');
    const file = `${root}/cur/1741076100.1.host:2,S`;
    mkdirSync(dirname(file), { recursive: true });
    mkdirSync(`${root}/new`, { recursive: true });
    mkdirSync(`${root}/tmp`, { recursive: true });
    writeFileSync(
        file,
        [
            'From: Ann Example <ann@example.org>',
            'To: Bob Example <bob@example.org>',
            'Subject: Quarterly report',
            'Date: Tue, 04 Mar 2025 09:15:00 +0100',
            'X-Folded: one',
            '\ttwo',
            '',
            'The figures are ready.',
            '',
        ].join('\r\n'),
    );
    await corvelctl(sandbox, 'import', '--collection', '4', root);
    const created = await corvelctl(sandbox, 'collection', 'create', '--parent', '3', '--name', 'Archive', '--type', 'mail');
    assert.match(created, /\b8\b/);
}

// The identity file of the mail tools: Ann (default) and Work.
function writeIdentities(sandbox) {
    const file = sandbox.path('config', 'corvel', 'identities.json');
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(
        file,
        JSON.stringify({
            version: 1,
            default: 17,
            identities: [
                { uoid: 17, name: 'Ann', email: 'ann@example.org', fullName: 'Ann Exämple' },
                { uoid: 23, name: 'Work', email: 'ann@work.example' },
            ],
        }),
    );
}

describe('changing mail tools', { skip, timeout }, () => {
    test('accepted confirmations create, mark and move, and the search follows', async (t) => {
        const sandbox = await Sandbox.create(t);
        await prepareStore(sandbox);
        writeIdentities(sandbox);
        const peer = await sandbox.startNotificationPeer({ mode: 'accept' });
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);

        assert.deepEqual(
            await call(client, 'mail_create', {
                subject: ' Grüße aus Köln ',
                to: ['bob@example.org', 'Carol <carol@example.org>'],
                body: 'Schöne Grüße',
                identity: 23,
            }),
            {
                text: 'Mail "Grüße aus Köln" created in folder "Drafts" (item id: 2). It can be edited in Quillo with mail_edit',
                isError: false,
            },
        );
        // Found at once, with the chosen identity as sender; the draft is stored read.
        assert.equal(
            (await call(client, 'mail_search', { query: 'köln' })).text.replace(/\n {2}Date: .*/, ''),
            'Grüße aus Köln\n  From: ann@work.example\n  To: bob@example.org, Carol <carol@example.org>\n' +
                '  Folder: Drafts (folder_id: 6)\n  Id: 2',
        );
        const draft = storedItem(sandbox, 2);
        assert.equal(draft.flags, '\\Seen');
        const draftText = Buffer.from(draft.payload, 'hex').toString('latin1');
        assert.match(draftText, /^X-Quillo-Identity: 23$/m);
        assert.match(draftText, /^Content-Transfer-Encoding: quoted-printable$/m);
        assert.match(draftText, /^Sch=C3=B6ne Gr=C3=BC=C3=9Fe$/m);

        const before = storedItem(sandbox, 1);
        assert.equal(before.flags, '\\Seen');
        assert.deepEqual(await call(client, 'mail_mark', { id: 1, read: false, important: true }), {
            text: 'Mail 1 modified',
            isError: false,
        });
        const marked = storedItem(sandbox, 1);
        assert.equal(marked.flags, '\\Flagged');
        assert.equal(marked.payload, before.payload, 'the message keeps its bytes');

        assert.deepEqual(await call(client, 'mail_move', { id: 1, folder: 'local folders/archive' }), {
            text: 'Mail 1 moved to folder "Local Folders/Archive"',
            isError: false,
        });
        assert.deepEqual(await call(client, 'mail_move', { id: 1, folder_id: 8 }), {
            text: 'Mail 1 is already in folder "Local Folders/Archive"',
            isError: false,
        });
        const moved = storedItem(sandbox, 1);
        assert.equal(moved.folder, 8);
        assert.equal(moved.payload, before.payload);
        assert.equal(moved.flags, '\\Flagged');
        const found = (await call(client, 'mail_search', { query: 'figures' })).text;
        assert.match(found, /\n {2}Folder: Archive \(folder_id: 8\)\n {2}Id: 1$/);
        assert.doesNotMatch(found, /Inbox/);

        // One question per changing call; the searches only read.
        assert.deepEqual(
            (await peer.notifications()).map((n) => n.body.split('\n')[0]),
            ['Run "Create Mail"?', 'Run "Mark Mail"?', 'Run "Move Mail"?', 'Run "Move Mail"?'],
        );
    });

    test('a rejected confirmation changes nothing; what the store refuses comes back as an error', async (t) => {
        const sandbox = await Sandbox.create(t);
        await prepareStore(sandbox);
        const before = storedItem(sandbox, 1);
        const peer = await sandbox.startNotificationPeer({ mode: 'reject' });
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);

        for (const [name, args] of [
            ['mail_create', { subject: 'Never stored' }],
            ['mail_mark', { id: 1, read: false }],
            ['mail_move', { id: 1, folder: 'Archive' }],
        ]) {
            assert.deepEqual(await call(client, name, args), { text: 'Action refused by user', isError: true }, name);
        }
        assert.deepEqual(storedItem(sandbox, 1), before);
        assert.deepEqual(await call(client, 'mail_search', { query: 'never stored' }), {
            text: 'No mail found for "never stored"',
            isError: false,
        });

        // Accepted from here on.
        await peer.call('SetMode', 'string:accept');
        for (const [name, args, text] of [
            ['mail_mark', { id: 99, read: true }, 'Mail 99 not found'],
            ['mail_move', { id: 1, folder: 'Nowhere' }, 'Mail folder "Nowhere" not found'],
            ['mail_move', { id: 1, folder_id: 1 }, 'Mail folder 1 not found'],
        ]) {
            assert.deepEqual(await call(client, name, args), { text, isError: true }, `${name} ${JSON.stringify(args)}`);
        }
        // Without any identity the draft has no sender.
        const created = await call(client, 'mail_create', { subject: 'No sender' });
        assert.equal(created.isError, false, created.text);
        const draftText = Buffer.from(storedItem(sandbox, 2).payload, 'hex').toString('latin1');
        assert.doesNotMatch(draftText, /^(From|X-Quillo-Identity):/m);
        assert.deepEqual(storedItem(sandbox, 1), before);
    });

    test('the tool list describes the changing mail tools', async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const { tools } = await client.listTools();
        const described = Object.fromEntries(
            tools
                .filter((tool) => ['mail_create', 'mail_mark', 'mail_move'].includes(tool.name))
                .map((tool) => [
                    tool.name,
                    [
                        tool.title,
                        tool.annotations.readOnlyHint === true,
                        tool.annotations.idempotentHint === true,
                        tool.inputSchema.required,
                        Object.keys(tool.inputSchema.properties).sort(),
                    ],
                ]),
        );
        assert.deepEqual(described, {
            mail_create: ['Create Mail', false, false, ['subject'], ['bcc', 'body', 'cc', 'identity', 'subject', 'to']],
            mail_mark: ['Mark Mail', false, true, ['id'], ['id', 'important', 'read']],
            mail_move: ['Move Mail', false, true, ['id'], ['folder', 'folder_id', 'id']],
        });
    });
});
