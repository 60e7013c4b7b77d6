// kill -9 during bulk writes, again and again on one store: in turn corvelctl during a
// large mbox import, and the server while SDK clients create contacts and events through
// it. After each kill the store must pass SQLite's integrity_check, and
//   - after a corvelctl kill, the same import run again must find every mail the killed
//     run committed (as already stored) and leave the folder with exactly the file's mails;
//   - after a server kill, every item whose creation the server reported must be there.
//
//   CORVEL_BUILD_DIR=build node kill.mjs [--kills N] [--mails M] [--clients C]
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const kills = option('kills', 20);
const mailCount = option('mails', 30000);
const clientCount = option('clients', 4);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let seed = 4711;
function random(bound) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % bound;
}

function mbox(round) {
    const parts = [];
    for (let i = 0; i < mailCount; i++) {
        parts.push(`From user${i}@example.org Thu Jan  1 10:00:00 2026\nFrom: User ${i} <user${i}@example.org>\n` +
            `To: me@example.org\nSubject: Round ${round} mail ${i}\nDate: Thu, 01 Jan 2026 10:00:00 +0000\n` +
            `Message-ID: <kill-${round}-${i}@example.org>\n\nBody of mail ${i} of round ${round}.\n\n`);
    }
    return parts.join('');
}

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandbox = await Sandbox.create(null);
const store = `${sandbox.dirs.data}/corvel/store.sqlite`;
const sql = (query) => execFileSync('sqlite3', ['-readonly', store, query], { encoding: 'utf8' }).trim();
const problems = [];
const figures = { ctlKills: 0, ctlMidImport: 0, serverKills: 0, committed: 0, reported: 0, lost: 0, integrityErrors: 0 };

async function corvelctl(...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    const exit = await proc.waitForExit({ timeout: 900000 });
    if (exit.code !== 0) {
        throw new Error(`corvelctl ${args.join(' ')} failed: ${proc.describe()}`);
    }
    return proc.stdout;
}

function checkIntegrity(after) {
    const result = sql('PRAGMA integrity_check');
    if (result !== 'ok') {
        figures.integrityErrors += result.split('\n').length;
        problems.push(`integrity_check after ${after}: ${result.slice(0, 300)}`);
    }
}

// Kills corvelctl at a random moment of an import, then runs the import to its end.
async function killImport(round, inbox) {
    const file = sandbox.path(`round-${round}.mbox`);
    writeFileSync(file, mbox(round));
    const before = Number(sql(`SELECT count(*) FROM items WHERE collection_id = ${inbox}`));
    const proc = sandbox.spawn(binary('corvelctl'), ['import', '--collection', String(inbox), file], {
        name: 'corvelctl import',
    });
    await sleep(300 + random(2500));
    const running = proc.running;
    if (running) {
        process.kill(proc.pid, 'SIGKILL');
    }
    await proc.waitForExit({ timeout: 60000 });
    figures.ctlKills++;
    checkIntegrity(`killing corvelctl in round ${round}`);
    const committed = Number(sql(`SELECT count(*) FROM items WHERE collection_id = ${inbox}`)) - before;
    if (running && committed < mailCount) {
        figures.ctlMidImport++;
    }
    const output = await corvelctl('import', '--collection', String(inbox), file);
    const skipped = Number(/(\d+) skipped/.exec(output)?.[1] ?? 0);
    const after = Number(sql(`SELECT count(*) FROM items WHERE collection_id = ${inbox}`)) - before;
    figures.committed += committed;
    if (skipped !== committed || after !== mailCount) {
        figures.lost += Math.max(0, committed - skipped);
        problems.push(`round ${round}: the killed import committed ${committed} mails, the next run ` +
            `skipped ${skipped} as stored and the folder gained ${after} of ${mailCount}`);
    }
    return `corvelctl killed ${running ? '' : '(after it ended) '}with ${committed} of ${mailCount} mails committed`;
}

// Kills the server while clients create items through it, then looks for every item it
// reported as created.
async function killServer(round) {
    const server = await sandbox.startServer();
    const reported = [];
    let stop = false;
    const writers = [];
    for (let c = 0; c < clientCount; c++) {
        writers.push((async () => {
            const client = new Client({ name: 'corvel-kill', version: '1.0' });
            await client.connect(new StreamableHTTPClientTransport(new URL(server.url)));
            for (let i = 0; !stop; i++) {
                const call = c % 2 === 0
                    ? { name: 'contact_create', arguments: { name: `Kill ${round} ${c} ${i}`, emails: [`k${round}.${c}.${i}@example.org`] } }
                    : { name: 'calendar_create_event', arguments: { summary: `Kill ${round} ${c} ${i}`, start: '2026-03-01T10:00', end: '2026-03-01T11:00' } };
                let result;
                try {
                    result = await client.callTool(call);
                } catch {
                    break; // the server is gone
                }
                const id = /item id: (\d+)/.exec(result.content?.[0]?.text ?? '')?.[1];
                if (result.isError || !id) {
                    problems.push(`round ${round}: ${call.name} answered ${result.content?.[0]?.text}`);
                    break;
                }
                reported.push(Number(id));
            }
        })());
    }
    await sleep(500 + random(2500));
    server.stopping = true; // a kill asked for, not a crash
    process.kill(server.pid, 'SIGKILL');
    stop = true;
    await server.waitForExit({ timeout: 60000 });
    await Promise.allSettled(writers);
    figures.serverKills++;
    checkIntegrity(`killing the server in round ${round}`);
    const present = new Set(
        reported.length ? sql(`SELECT id FROM items WHERE id IN (${reported.join(',')})`).split('\n').map(Number) : [],
    );
    const lost = reported.filter((id) => !present.has(id));
    figures.reported += reported.length;
    figures.lost += lost.length;
    if (lost.length) {
        problems.push(`round ${round}: ${lost.length} reported items missing: ${lost.slice(0, 10).join(', ')}`);
    }
    return `server killed after ${reported.length} reported creations, ${lost.length} missing`;
}

let failed = true;
try {
    sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
    const collections = await corvelctl('collections');
    const inbox = Number(/^\s*(\d+)\s.*Inbox/m.exec(collections)?.[1] ?? 4);
    for (let round = 1; round <= kills; round++) {
        const what = round % 2 === 1 ? await killImport(round, inbox) : await killServer(round);
        console.log(`kill ${round}: ${what}`);
    }
    console.log(`${figures.ctlKills} kills of corvelctl (${figures.ctlMidImport} in the middle of an import), ` +
        `${figures.serverKills} of the server`);
    console.log(`${figures.committed} mails committed by killed imports, ${figures.reported} creations reported ` +
        `by killed servers; ${figures.lost} of them lost, ` +
        `${figures.integrityErrors} integrity errors (goal: 0 and 0)`);
    for (const p of problems) {
        console.log(`  problem: ${p}`);
    }
    failed = problems.length > 0;
} finally {
    await sandbox.close();
}
process.exit(failed ? 1 : 0);
