// contact_search end to end over a store of generated contacts: the cards are written to
// a .vcf file and imported with corvelctl (its rate is the second figure), the real
// server runs on the sandbox's private bus and store, and the official SDK client calls
// the tool as a model would. Prints median and p95 per kind of query; then the same for
// contact_upcoming_birthdays (every card read and filtered per call) and, over groups made
// with contact_group_create, for contact_group_expand. The largest search answer is also
// replayed by the fixed-reply server of bench/roundtrip, alternating with the same query to
// our server: the client's own floor for an answer of that size (its parse and the transport),
// and what our server adds to it.
//
// With --keep-vcf FILE the generated cards are also written to FILE, for the peers that read
// the same cards (bench/compare/peers.mjs).
//
//   CORVEL_BUILD_DIR=build node contacts-e2e.mjs [--contacts N] [--searches M] [--import-runs R]
//       [--groups G] [--group-size S] [--calls C] [--keep-vcf FILE]
import { spawn } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const contactCount = option('contacts', 20000);
const searches = option('searches', 300);
const importRuns = option('import-runs', 3);
const groupCount = option('groups', 200);
const groupSize = option('group-size', 20);
const calls = option('calls', 100);
const keepIndex = process.argv.lastIndexOf('--keep-vcf');
const keepVcf = keepIndex > 0 ? process.argv[keepIndex + 1] : null;

const given = ['Anna', 'Jürgen', 'Sofia', 'Ольга', 'Νίκος', 'Chen', 'Fatima', 'Lars', 'Zoë', 'Mateo', 'Ingrid',
    'Kwame', 'Aiko', 'Pavel', 'Émilie', 'Ravi', 'Siobhán', 'Tomasz'];
const family = ['Müller', 'Smith', 'Papadopoulou', 'Иванова', 'Öberg', 'García', 'Nakamura', 'Okafor', 'Dubois',
    'Kowalski', 'Johansson', 'Rossi', 'Novák', 'Singh', "O'Brien"];

// A small deterministic generator, so that every run searches the same store.
let seed = 20250101;
function random(bound) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % bound;
}

const names = []; // the formatted names: a query of one finds it (and those whose number goes on)

function vcf(count) {
    const cards = [];
    for (let i = 0; i < count; i++) {
        const g = given[random(given.length)];
        const f = family[random(family.length)];
        names.push(`${g} ${f} ${i}`);
        cards.push(
            [
                'BEGIN:VCARD',
                'VERSION:3.0',
                `FN:${g} ${f} ${i}`,
                `N:${f};${g};;;`,
                `EMAIL;TYPE=INTERNET:user${i}@example${i % 97}.org`,
                `TEL;TYPE=CELL:+49 170 ${String(1000000 + i)}`,
                `ADR;TYPE=HOME:;;Street ${i % 500};City ${i % 40};;${10000 + (i % 9000)};Germany`,
                `ORG:Company ${i % 300}`,
                `BDAY:19${String(50 + (i % 50))}-0${1 + (i % 9)}-1${i % 10}`,
                'END:VCARD',
            ].join('\r\n'),
        );
    }
    return cards.join('\r\n') + '\r\n';
}

async function run(sandbox, ...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    const exit = await proc.waitForExit({ timeout: 600000 });
    if (exit.code !== 0) {
        throw new Error(`corvelctl ${args.join(' ')} failed: ${proc.describe()}`);
    }
    return proc;
}

// Wall time of one corvelctl import into a new store (created beforehand, so that only the
// import counts: process start, reading and parsing the file, the bulk store job).
async function timeImport(sandbox, file) {
    await run(sandbox, 'collections');
    const start = process.hrtime.bigint();
    const proc = await run(sandbox, 'import', '--collection', '1', file);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    if (!proc.stdout.includes(`${contactCount} imported, 0 failed`)) {
        throw new Error(`unexpected import output: ${proc.stdout}`);
    }
    return seconds;
}

function stats(values) {
    const sorted = Float64Array.from(values).sort();
    const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
    return { median: at(0.5), p95: at(0.95) };
}

// The fixed-reply server answering every call with `largest.text`, called in turn with our
// server's same query, so that both see the same load.
async function timeFloor(sandbox, client, largest) {
    const file = sandbox.path('largest-answer.txt');
    writeFileSync(file, largest.text);
    const child = spawn(process.execPath, [join(here, '..', 'roundtrip', 'fixed-reply-server.mjs'), '--reply-file', file], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    try {
        const url = await new Promise((resolveUrl, reject) => {
            let out = '';
            child.once('exit', (code) => reject(new Error(`fixed-reply server exited with ${code}`)));
            child.stdout.setEncoding('utf8');
            child.stdout.on('data', (chunk) => {
                out += chunk;
                const match = out.match(/listening (\S+)/);
                if (match) {
                    child.removeAllListeners('exit');
                    resolveUrl(match[1]);
                }
            });
        });
        const floorClient = new Client({ name: 'corvel-bench', version: '1.0' });
        await floorClient.connect(new StreamableHTTPClientTransport(new URL(url)));
        const ours = [];
        const floor = [];
        for (let i = 0; i < searches + 20; i++) {
            let start = process.hrtime.bigint();
            const a = await client.callTool({ name: 'contact_search', arguments: { query: largest.query } });
            const oursMs = Number(process.hrtime.bigint() - start) / 1e6;
            start = process.hrtime.bigint();
            const b = await floorClient.callTool({ name: 'echo', arguments: {} });
            const floorMs = Number(process.hrtime.bigint() - start) / 1e6;
            if (a.content[0].text.length !== largest.text.length || b.content[0].text.length !== largest.text.length) {
                throw new Error('the replayed answer differs from the search answer');
            }
            if (i >= 20) {
                ours.push(oursMs);
                floor.push(floorMs);
            }
        }
        await floorClient.close();
        const o = stats(ours);
        const f = stats(floor);
        console.log(
            `contact_search, largest answer (${largest.text.length} characters, query "${largest.query}"): ` +
                `median ${o.median.toFixed(2)} ms; client floor for the same answer ${f.median.toFixed(2)} ms ` +
                `(p95 ${f.p95.toFixed(2)}); the server adds ${(o.median - f.median).toFixed(2)} ms`,
        );
    } finally {
        child.kill('SIGTERM');
    }
}

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandboxes = [];
try {
    const first = await Sandbox.create(null);
    sandboxes.push(first);
    const file = first.path('contacts.vcf');
    writeFileSync(file, vcf(contactCount));
    if (keepVcf) {
        copyFileSync(file, keepVcf);
    }

    // Each run imports into a new store of its own; the last one is searched.
    const importTimes = [await timeImport(first, file)];
    for (let i = 1; i < importRuns; i++) {
        const other = await Sandbox.create(null, { bus: false });
        sandboxes.push(other);
        importTimes.push(await timeImport(other, file));
    }
    const importSeconds = stats(importTimes).median;
    console.log(`contacts: ${contactCount}`);
    console.log(
        `corvelctl import: ${Math.round(contactCount / importSeconds)} cards/s ` +
            `(median of ${importRuns} runs, ${(importSeconds * 1000).toFixed(0)} ms; goal: 20000 cards/s)`,
    );

    // The groups are made through the server without questions on a notification.
    first.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
    const server = await first.startServer();
    const client = await first.connect(server.url);
    const kinds = [
        ['family name part, 4 letters', () => family[random(family.length)].slice(1, 5).toUpperCase()],
        ['whole name with number', () => names[random(names.length)].toLowerCase()],
        ['address', () => `user${random(contactCount)}@`],
        ['given name, 3 letters', () => given[random(given.length)].slice(0, 3)],
        ['no match', () => `zzq${random(1000)}`],
    ];
    // Warm-up: connections, the server's first store open, the page cache.
    for (let i = 0; i < 20; i++) {
        await client.callTool({ name: 'contact_search', arguments: { query: `user${i}@` } });
    }
    const all = [];
    let largest = { query: null, text: '' };
    for (const [label, make] of kinds) {
        const times = [];
        let blocks = 0;
        for (let i = 0; i < searches; i++) {
            const query = make();
            const start = process.hrtime.bigint();
            const result = await client.callTool({ name: 'contact_search', arguments: { query } });
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
            if (result.isError) {
                throw new Error(`contact_search failed: ${result.content[0].text}`);
            }
            const text = result.content[0].text;
            if (text.length > largest.text.length) {
                largest = { query, text };
            }
            if (!text.startsWith('No contact found')) {
                blocks += text.split('\n').filter((line) => line.startsWith('  Id: ')).length;
            }
        }
        all.push(...times);
        const { median, p95 } = stats(times);
        console.log(
            `contact_search, ${label}: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, ` +
                `${(blocks / searches).toFixed(1)} contacts per answer`,
        );
    }
    const overall = stats(all);
    console.log(
        `contact_search, all kinds: median ${overall.median.toFixed(2)} ms, p95 ${overall.p95.toFixed(2)} ms ` +
            '(goal: median under 20 ms)',
    );

    if (largest.query !== null) {
        await timeFloor(first, client, largest);
    }

    // Timed calls of one tool, failing on an error answer; `make` gives the arguments.
    async function timeCalls(name, label, make, goal) {
        const times = [];
        let lines = 0;
        for (let i = 0; i < calls; i++) {
            const args = make(i);
            const start = process.hrtime.bigint();
            const result = await client.callTool({ name, arguments: args });
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
            if (result.isError) {
                throw new Error(`${name} failed: ${result.content[0].text}`);
            }
            lines += result.content[0].text.split('\n').length;
        }
        const { median, p95 } = stats(times);
        console.log(
            `${name}, ${label}: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, ` +
                `${(lines / calls).toFixed(1)} lines per answer (goal: median under ${goal} ms)`,
        );
    }

    await timeCalls('contact_upcoming_birthdays', '30 days', () => ({ days: 30 }), 50);
    await timeCalls('contact_upcoming_birthdays', '366 days', () => ({ days: 366 }), 50);

    // Groups of stored contacts (item ids 1..contactCount) and one plain entry each, named so
    // that every query finds exactly one.
    for (let g = 0; g < groupCount; g++) {
        const ids = [];
        for (let m = 0; m < groupSize; m++) {
            ids.push(1 + random(contactCount));
        }
        const result = await client.callTool({
            name: 'contact_group_create',
            arguments: { name: `List ${String(g).padStart(4, '0')}`, contact_ids: ids, emails: [`list${g}@example.org`] },
        });
        if (result.isError) {
            throw new Error(`contact_group_create failed: ${result.content[0].text}`);
        }
    }
    console.log(`groups: ${groupCount} of ${groupSize} stored members and one plain entry`);
    await timeCalls(
        'contact_group_expand',
        'one group',
        () => ({ query: `List ${String(random(groupCount)).padStart(4, '0')}` }),
        50,
    );
} finally {
    for (const sandbox of sandboxes.reverse()) {
        await sandbox.close();
    }
}
