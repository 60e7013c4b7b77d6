// A Maildir tree as a store resource, end to end: the server serves a tree that other
// programs change while it runs, writes flag changes and moves as renames, and Python's own
// mailbox module reads the flags it wrote.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { Sandbox, defaultTimeout, missingBinaries, waitFor } from './lib/harness.mjs';
import { call, corvelctl } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl');
const timeout = 6 * defaultTimeout;
const flagReader = join(dirname(fileURLToPath(import.meta.url)), 'lib', 'maildirflags.py');

function makeMaildir(path) {
    for (const part of ['cur', 'new', 'tmp']) {
        mkdirSync(join(path, part), { recursive: true });
    }
}

function mail(subject, body = 'text') {
    return `From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: ${subject}\n` +
        `Message-ID: <${subject.replace(/\W/g, '')}@example.org>\nDate: Mon, 02 Mar 2026 10:00:00 +0100\n\n${body}\n`;
}

// What Python's mailbox module sees: { folder: { subject: { subdir, flags } } }.
function pythonView(root) {
    return JSON.parse(execFileSync('/usr/bin/python3', [flagReader, root], { encoding: 'utf8' }));
}

function files(folder) {
    return ['new', 'cur', 'tmp'].flatMap((part) => readdirSync(join(folder, part)).map((name) => `${part}/${name}`));
}

async function mailId(client, query) {
    const { text } = await call(client, 'mail_search', { query });
    const match = /\n {2}Id: (\d+)/.exec(text);
    return match ? Number(match[1]) : null;
}

function storedFlags(sandbox, id) {
    const database = sandbox.path('data', 'corvel', 'store.sqlite');
    return execFileSync('sqlite3', ['-readonly', database, `SELECT flags FROM items WHERE id = ${Number(id)}`], {
        encoding: 'utf8',
    }).trim();
}

async function status(client, identifier) {
    const { text } = await call(client, 'corvel_resources_status');
    return text.split('\n').find((line) => line.includes(`(${identifier})`)) ?? '';
}

describe('Maildir resources', { skip, timeout }, () => {
    test('a Maildir follows its files both ways, and the mailbox module reads the flags mail_mark set', async (t) => {
        const sandbox = await Sandbox.create(t);
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
        const root = sandbox.path('Mail');
        makeMaildir(root);
        makeMaildir(join(root, '.Archive'));
        writeFileSync(join(root, 'new', '1000.A1.host'), mail('Alpha report'));
        writeFileSync(join(root, 'cur', '1001.B1.host:2,S'), mail('Beta notes'));

        const added = await corvelctl(sandbox, 'resource', 'add', 'maildir', root, '--name', 'Mail');
        assert.match(added, /^maildir_\d+\t2 added/);
        const identifier = added.split('\t')[0];

        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const alpha = await mailId(client, 'alpha');
        assert.ok(alpha, 'the mail in new/ is indexed');
        assert.match((await call(client, 'mail_search', { query: 'beta' })).text, /Folder: Mail \(folder_id: \d+\)/);

        // mail_mark renames the file: to cur/ with the letters in order, which Python reads.
        const marked = await call(client, 'mail_mark', { id: alpha, read: true, important: true });
        assert.deepEqual(marked, { text: `Mail ${alpha} modified`, isError: false });
        assert.deepEqual(files(root), ['cur/1000.A1.host:2,FS', 'cur/1001.B1.host:2,S']);
        assert.deepEqual(pythonView(root)['']['Alpha report'], { subdir: 'cur', flags: 'FS' });
        const unmarked = await call(client, 'mail_mark', { id: alpha, important: false });
        assert.equal(unmarked.isError, false, unmarked.text);
        assert.deepEqual(pythonView(root)['']['Alpha report'], { subdir: 'cur', flags: 'S' });

        // mail_move is a rename into the other folder.
        const moved = await call(client, 'mail_move', { id: alpha, folder: 'Mail/Archive' });
        assert.deepEqual(moved, { text: `Mail ${alpha} moved to folder "Mail/Archive"`, isError: false });
        assert.deepEqual(files(join(root, '.Archive')), ['cur/1000.A1.host:2,S']);
        assert.deepEqual(files(root), ['cur/1001.B1.host:2,S']);

        // Other programs' changes while the server runs: a delivery, new flags, a removal.
        writeFileSync(join(root, 'tmp', '1002.C1.host'), mail('Gamma invoice'));
        renameSync(join(root, 'tmp', '1002.C1.host'), join(root, 'new', '1002.C1.host'));
        await waitFor(async () => (await mailId(client, 'gamma')) !== null, { what: 'the delivered mail' });
        const beta = await mailId(client, 'beta');
        renameSync(join(root, 'cur', '1001.B1.host:2,S'), join(root, 'cur', '1001.B1.host:2,FRS'));
        await waitFor(() => storedFlags(sandbox, beta).includes('\\Flagged'), { what: 'the new flags' });
        assert.equal(await mailId(client, 'beta'), beta, 'a rename keeps the item');
        rmSync(join(root, '.Archive', 'cur', '1000.A1.host:2,S'));
        await waitFor(async () => (await mailId(client, 'alpha')) === null, { what: 'the removed mail to go' });

        // The tree goes away: broken, with the reason, and the index keeps its mails; back: idle.
        renameSync(root, `${root}.away`);
        await waitFor(async () => (await status(client, identifier)).includes('broken'), { what: 'broken' });
        assert.match(await status(client, identifier), /does not exist/);
        assert.equal(await mailId(client, 'beta'), beta);
        renameSync(`${root}.away`, root);
        await waitFor(async () => (await status(client, identifier)).includes('idle'), { what: 'idle again' });
    });
});
