// vdir folders as store resources, end to end: the server serves a folder that other
// programs change while it runs, writes what the tools create into files, and the real
// khard and khal (each with a configuration file of the sandbox's own) read those files.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { Sandbox, defaultTimeout, missingBinaries, waitFor } from './lib/harness.mjs';
import { call, corvelctl } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl');
const timeout = 6 * defaultTimeout;
const zone = { TZ: 'Europe/Berlin' };

function have(program) {
    try {
        execFileSync(program, ['--version'], { stdio: 'ignore' });
        return true;
    } catch {
        return false;
    }
}

function card(uid, name) {
    return `BEGIN:VCARD\r\nVERSION:3.0\r\nUID:${uid}\r\nFN:${name}\r\nN:${name};;;;\r\nEND:VCARD\r\n`;
}

// The id of the collection corvelctl lists with this path.
async function collectionId(sandbox, path) {
    const listing = await corvelctl(sandbox, 'collections');
    const line = listing.split('\n').find((l) => l.split('\t')[1] === path);
    assert.ok(line, `${path} in\n${listing}`);
    return Number(line.split('\t')[0]);
}

// Runs a program of the sandbox to its end and hands back its standard output.
async function run(sandbox, program, args, env = {}) {
    const proc = sandbox.spawn(program, args, { env });
    const exit = await proc.waitForExit();
    assert.equal(exit.code, 0, proc.describe());
    return proc.stdout;
}

async function status(client, identifier) {
    const { text } = await call(client, 'corvel_resources_status');
    return text.split('\n').find((line) => line.includes(`(${identifier})`)) ?? '';
}

describe('vdir resources', { skip, timeout }, () => {
    test('an address book follows its folder both ways, and khard reads what a tool wrote', async (t) => {
        const sandbox = await Sandbox.create(t);
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
        const folder = sandbox.path('contacts');
        mkdirSync(folder);
        writeFileSync(join(folder, 'alice.vcf'), card('alice-1', 'Alice Archer'));

        const added = await corvelctl(sandbox, 'resource', 'add', 'vdir-contacts', folder, '--name', 'Friends');
        const identifier = added.split('\t')[0];
        assert.match(added, /^vdir-contacts_\d+\t1 added/);
        const book = await collectionId(sandbox, 'Friends');

        const server = await sandbox.startServer();
        const client = await sandbox.connect(server.url);
        const finds = async (query, name) => (await call(client, 'contact_search', { query })).text.includes(name);
        assert.ok(await finds('archer', 'Alice Archer'));

        // Written by a tool: a file of its own, which khard lists.
        const created = await call(client, 'contact_create', {
            name: 'Nora Nowak',
            emails: ['nora@example.org'],
            address_book_id: book,
        });
        assert.equal(created.isError, false, created.text);
        const files = readdirSync(folder).filter((name) => name.endsWith('.vcf'));
        assert.equal(files.length, 2, files.join(', '));
        assert.deepEqual(
            readdirSync(folder).filter((name) => name.startsWith('.')),
            [],
            'no temporary file left behind',
        );
        const written = readFileSync(join(folder, files.find((name) => name !== 'alice.vcf')), 'utf8');
        assert.match(written, /FN:Nora Nowak/);
        if (have('khard')) {
            const khardConfig = sandbox.path('khard.conf');
            writeFileSync(
                khardConfig,
                `[addressbooks]\n[[friends]]\npath = ${folder}\n\n[general]\ndebug = no\ndefault_action = list\n` +
                    'editor = true\nmerge_editor = true\n',
            );
            const listed = await run(sandbox, 'khard', ['-c', khardConfig, 'list']);
            assert.match(listed, /Nora Nowak/);
            assert.match(listed, /Alice Archer/);
        } else {
            t.diagnostic('khard not installed: its part is left out');
        }

        // Other programs' changes while the server runs.
        writeFileSync(join(folder, 'bob.vcf'), card('bob-1', 'Bob Baker'));
        await waitFor(() => finds('baker', 'Bob Baker'), { what: 'the added card' });
        writeFileSync(join(folder, 'alice.vcf'), card('alice-1', 'Alicia Archer'));
        await waitFor(() => finds('archer', 'Alicia Archer'), { what: 'the changed card' });
        rmSync(join(folder, 'bob.vcf'));
        await waitFor(async () => !(await finds('baker', 'Bob Baker')), { what: 'the removed card to go' });

        // The folder goes away: broken, with the reason; back again: idle.
        renameSync(folder, `${folder}.away`);
        await waitFor(async () => (await status(client, identifier)).includes('broken'), { what: 'broken' });
        assert.match(await status(client, identifier), /does not exist/);
        assert.ok(await finds('archer', 'Alicia Archer'), 'the items stay while the folder is away');
        renameSync(`${folder}.away`, folder);
        await waitFor(async () => (await status(client, identifier)).includes('idle'), { what: 'idle again' });

        // The files stay when the resource goes.
        await corvelctl(sandbox, 'resource', 'remove', identifier);
        assert.ok(existsSync(join(folder, 'alice.vcf')));
    });

    test('khal lists an event that calendar_create_event wrote, at the same local time', async (t) => {
        const sandbox = await Sandbox.create(t);
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
        const folder = sandbox.path('calendar');
        mkdirSync(folder);
        await corvelctl(sandbox, 'resource', 'add', 'vdir-calendar', folder, '--name', 'Diary');
        const calendar = await collectionId(sandbox, 'Diary');

        const server = await sandbox.startServer({ env: zone });
        const client = await sandbox.connect(server.url);
        const created = await call(client, 'calendar_create_event', {
            summary: 'Dentist',
            start: '2026-03-10T09:30:00',
            end: '2026-03-10T10:15:00',
            calendar_id: calendar,
        });
        assert.equal(created.isError, false, created.text);
        const files = readdirSync(folder).filter((name) => name.endsWith('.ics'));
        assert.equal(files.length, 1);
        const ics = readFileSync(join(folder, files[0]), 'utf8');
        assert.match(ics, /SUMMARY:Dentist/);
        // A time of the server's zone, with the zone's definition beside it for other programs.
        assert.match(ics, /DTSTART;TZID=[^:]*Europe\/Berlin[^:]*:20260310T093000/);
        assert.match(ics, /BEGIN:VTIMEZONE/);

        if (!have('khal')) {
            t.diagnostic('khal not installed: its part is left out');
            return;
        }
        const khalConfig = sandbox.path('khal.conf');
        writeFileSync(
            khalConfig,
            `[calendars]\n[[diary]]\npath = ${folder}\ntype = calendar\n\n` +
                `[sqlite]\npath = ${sandbox.path('khal.db')}\n\n` +
                '[locale]\nlocal_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n' +
                'timeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n' +
                'datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n',
        );
        const listed = await run(
            sandbox,
            'khal',
            ['-c', khalConfig, 'list', '--format', '{start-time}-{end-time} {title}', '2026-03-10', '1d'],
            zone,
        );
        assert.match(listed, /09:30-10:15 Dentist/);
    });
});
