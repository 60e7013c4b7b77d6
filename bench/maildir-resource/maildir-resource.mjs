// A Maildir tree as a store resource, timed: corvelctl import of a generated Maildir into
// one store, then in a second store `corvelctl resource add maildir` of the same Maildir (the
// first index), `corvelctl resource sync` with nothing changed (stat only), and the same after
// K mails were renamed for new flags as a sync program does. Each figure is one corvelctl
// run, process start and store opening included.
//
//   CORVEL_BUILD_DIR=build node maildir-resource.mjs [--mails N] [--changes K]
import { execFile } from 'node:child_process';
import { mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

const run = promisify(execFile);

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const mailCount = option('mails', 100000);
const changes = Math.min(option('changes', 1000), mailCount);

// Deterministic (mulberry32), so that every run writes the same mails.
let seed = 20251230;
function random(bound) {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % bound;
}
const syllables = ['ka', 'lo', 'mi', 'ne', 'ru', 'ta', 'vi', 'so', 'pe', 'da', 'fo', 'gu', 'ha', 'je', 'zi', 'bo'];
const word = () => Array.from({ length: 2 + random(3) }, () => syllables[random(syllables.length)]).join('');
const words = (n) => Array.from({ length: n }, word).join(' ');

// A plain mail of a few kilobytes, as the mail-e2e bench writes them.
function message(i) {
    const lines = [];
    for (let left = 250 + random(200); left > 0; left -= 12) {
        lines.push(words(12));
    }
    return `From: Sender ${i % 97} <sender${i % 97}@example.org>\nTo: reader@example.org\n` +
        `Subject: ${words(3 + random(5))}\nDate: Mon, 02 Mar 2026 10:00:00 +0000\n` +
        `Message-ID: <${i}@bench.example>\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n` +
        `${lines.join('\n')}\n`;
}

function nameOf(i) {
    return `${1700000000 + i}.${i}.bench:2,${i % 10 === 0 ? 'FS' : 'S'}`;
}

const seconds = (since) => Number(process.hrtime.bigint() - since) / 1e9;

const missing = missingBinaries('corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const imported = await Sandbox.create(null, { bus: false });
const indexed = await Sandbox.create(null, { bus: false });
try {
    const root = imported.path('Maildir');
    for (const part of ['cur', 'new', 'tmp']) {
        mkdirSync(join(root, part), { recursive: true });
    }
    let started = process.hrtime.bigint();
    for (let i = 0; i < mailCount; i++) {
        writeFileSync(join(root, 'cur', nameOf(i)), message(i));
    }
    console.log(`mails: ${mailCount} written in ${seconds(started).toFixed(1)} s`);

    const ctl = async (sandbox, ...args) =>
        (await run(binary('corvelctl'), args, { env: sandbox.env, maxBuffer: 64 << 20 })).stdout;
    const timed = async (label, sandbox, args, expect) => {
        const begin = process.hrtime.bigint();
        const out = await ctl(sandbox, ...args);
        const took = seconds(begin);
        if (!out.includes(expect)) {
            throw new Error(`${label}: unexpected output: ${out}`);
        }
        console.log(`${label}: ${took.toFixed(2)} s (${Math.round(mailCount / took)} mails/s)`);
        return out;
    };

    // Both stores exist before the clock starts, so that only the reading counts.
    await ctl(imported, 'collections');
    await ctl(indexed, 'collections');
    await timed('corvelctl import', imported, ['import', '--collection', '4', root], `${mailCount} imported`);
    const added = await timed('first index (resource add)', indexed, ['resource', 'add', 'maildir', root],
        `${mailCount} added`);
    const identifier = added.split('\t')[0];
    await timed('rescan, nothing changed (goal: under 2 s)', indexed, ['resource', 'sync', identifier],
        '0 added, 0 changed, 0 removed');

    for (let n = 0; n < changes; n++) {
        const i = Math.floor((n * mailCount) / changes);
        renameSync(join(root, 'cur', nameOf(i)), join(root, 'cur', nameOf(i).replace(/:2,.*/, ':2,RS')));
    }
    await timed(`rescan after ${changes} mails got new flags`, indexed, ['resource', 'sync', identifier],
        `0 added, ${changes} changed, 0 removed`);
} finally {
    await indexed.close();
    await imported.close();
}
