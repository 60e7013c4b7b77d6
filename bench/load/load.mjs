// Many clients at once against the real server: a store of generated contacts, events and
// mails (imported with corvelctl), then N client processes that each make M mixed read
// calls. Prints the errors, the call rate, latency percentiles and the server's resident
// memory over time: at the start (after a warm-up), its peak, and some seconds after the
// load ended.
//
//   CORVEL_BUILD_DIR=build node load.mjs [--clients N] [--calls M] [--contacts C] [--mails K]
import { fork } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const clientCount = option('clients', 16);
const calls = option('calls', 2000);
const contactCount = option('contacts', 5000);
const mailCount = option('mails', 5000);
const eventCount = option('events', 2000);
const here = dirname(fileURLToPath(import.meta.url));

const given = ['Anna', 'Jürgen', 'Zoë', 'Ольга', 'Chen', 'Fatima', 'Lars', 'Émilie'];
const family = ['Müller', 'Smith', 'García', 'Nakamura', 'Okafor', 'Dubois', 'Berlin'];
const subjects = ['Meeting notes', 'Invoice 2026', 'Project report', 'Re: Berlin trip', 'Lunch?'];

function vcf() {
    const cards = [];
    for (let i = 0; i < contactCount; i++) {
        const g = given[i % given.length];
        const f = family[i % family.length];
        cards.push(`BEGIN:VCARD\r\nVERSION:3.0\r\nFN:${g} ${f} ${i}\r\nN:${f};${g};;;\r\n` +
            `EMAIL:user${i}@example.org\r\nBDAY:19${50 + (i % 50)}-0${1 + (i % 9)}-1${i % 10}\r\nEND:VCARD\r\n`);
    }
    return cards.join('');
}

function ics() {
    const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//corvel//load//EN'];
    for (let i = 0; i < eventCount; i++) {
        const month = String(1 + (i % 12)).padStart(2, '0');
        const date = String(1 + (i % 28)).padStart(2, '0');
        lines.push('BEGIN:VEVENT', `UID:load-${i}@example.org`, 'DTSTAMP:20260101T000000Z',
            `DTSTART:2026${month}${date}T${String(8 + (i % 10)).padStart(2, '0')}0000Z`, 'DURATION:PT1H',
            `SUMMARY:${subjects[i % subjects.length]} ${i}`);
        if (i % 20 === 0) {
            lines.push('RRULE:FREQ=WEEKLY;COUNT=30');
        }
        lines.push('END:VEVENT');
    }
    for (let i = 0; i < eventCount / 4; i++) {
        lines.push('BEGIN:VTODO', `UID:todo-${i}@example.org`, 'DTSTAMP:20260101T000000Z', `SUMMARY:Task ${i}`,
            'END:VTODO');
    }
    lines.push('END:VCALENDAR');
    return lines.join('\r\n') + '\r\n';
}

function mbox() {
    const parts = [];
    for (let i = 0; i < mailCount; i++) {
        const f = family[i % family.length];
        parts.push(`From user${i}@example.org Thu Jan  1 10:00:00 2026\n` +
            `From: ${given[i % given.length]} ${f} <user${i}@example.org>\nTo: me@example.org\n` +
            `Subject: ${subjects[i % subjects.length]} ${i}\nDate: Thu, 01 Jan 2026 10:00:00 +0000\n` +
            `Message-ID: <load-${i}@example.org>\n\nHello,\n\nthe ${subjects[(i + 1) % subjects.length].toLowerCase()} ` +
            `for ${f} is attached in mail ${i}.\n\nRegards\n\n`);
    }
    return parts.join('');
}

function rssKiB(pid) {
    const match = /^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : NaN;
}
const mib = (kib) => (kib / 1024).toFixed(1);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function corvelctl(sandbox, ...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    const exit = await proc.waitForExit({ timeout: 900000 });
    if (exit.code !== 0) {
        throw new Error(`corvelctl ${args.join(' ')} failed: ${proc.describe()}`);
    }
    return proc.stdout;
}

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandbox = await Sandbox.create(null);
let failed = false;
try {
    const files = { 'contacts.vcf': vcf(), 'calendar.ics': ics(), 'mail.mbox': mbox() };
    for (const [name, text] of Object.entries(files)) {
        writeFileSync(sandbox.path(name), text);
    }
    const collections = await corvelctl(sandbox, 'collections');
    const idOf = (type) => {
        const line = collections.split('\n').find((l) => l.includes(type) && / rw/.test(l));
        return /^\s*(\d+)/.exec(line ?? '')?.[1];
    };
    const inbox = collections.split('\n').find((l) => /Inbox/.test(l));
    await corvelctl(sandbox, 'import', '--collection', idOf('text/vcard') ?? '1', sandbox.path('contacts.vcf'));
    await corvelctl(sandbox, 'import', '--collection', idOf('application/x-corvel-event') ?? '2', sandbox.path('calendar.ics'));
    await corvelctl(sandbox, 'import', '--collection', /^\s*(\d+)/.exec(inbox ?? '')?.[1] ?? '4', sandbox.path('mail.mbox'));

    const server = await sandbox.startServer();
    const pid = server.pid;
    const warm = await sandbox.connect(server.url);
    for (const name of ['contact_search', 'mail_search']) {
        await warm.callTool({ name, arguments: { query: 'anna' } });
    }
    await warm.callTool({ name: 'calendar_events', arguments: { start: '2026-01-01', end: '2026-12-31' } });

    const clients = [];
    for (let i = 0; i < clientCount; i++) {
        const child = fork(join(here, 'client.mjs'), [server.url, String(calls), String(1000 + i)]);
        clients.push({
            child,
            ready: new Promise((r) => child.once('message', r)),
            done: new Promise((resolve, reject) => {
                child.on('message', (m) => m.durations && resolve(m));
                child.once('exit', (code) => code !== 0 && reject(new Error(`client ${i} exited with ${code}`)));
            }),
        });
    }
    await Promise.all(clients.map((c) => c.ready));
    await sleep(1000);
    const startRss = rssKiB(pid);
    const samples = [];
    let peak = startRss;
    const started = Date.now();
    const sampler = setInterval(() => {
        const rss = rssKiB(pid);
        peak = Math.max(peak, rss);
        samples.push([(Date.now() - started) / 1000, rss]);
    }, 500);
    for (const c of clients) {
        c.child.send('go');
    }
    const results = await Promise.all(clients.map((c) => c.done));
    const seconds = (Date.now() - started) / 1000;
    // Memory the server gives back once idle (freed memory returned to the system).
    await sleep(5000);
    clearInterval(sampler);
    const endRss = rssKiB(pid);

    const errors = results.reduce((n, r) => n + r.errors, 0);
    const durations = Float64Array.from(results.flatMap((r) => r.durations)).sort();
    const at = (p) => durations[Math.min(durations.length - 1, Math.ceil(p * durations.length) - 1)];
    console.log(`store: ${contactCount} contacts, ${eventCount} events, ${eventCount / 4} to-dos, ${mailCount} mails`);
    console.log(`${clientCount} clients × ${calls} mixed read calls: ${durations.length} calls, ${errors} errors, ` +
        `${(durations.length / seconds).toFixed(0)} calls/s`);
    console.log(`latency: median ${at(0.5).toFixed(1)} ms, p99 ${at(0.99).toFixed(1)} ms, max ${at(1).toFixed(1)} ms`);
    const tools = {};
    for (const r of results) {
        for (const [name, list] of Object.entries(r.byTool)) {
            (tools[name] ??= []).push(...list);
        }
    }
    for (const [name, list] of Object.entries(tools).sort()) {
        const sorted = Float64Array.from(list).sort();
        const p = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
        console.log(`  ${name}: ${sorted.length} calls, median ${p(0.5).toFixed(1)} ms, p99 ${p(0.99).toFixed(1)} ms`);
    }
    for (const r of results) {
        for (const e of r.firstErrors) {
            console.log(`  error: ${e}`);
        }
    }
    const step = Math.max(1, Math.ceil(samples.length / 20));
    console.log('RSS over time (s: MiB): ' +
        samples.filter((_, i) => i % step === 0).map(([t, r]) => `${t.toFixed(0)}: ${mib(r)}`).join(', '));
    const change = ((endRss - startRss) / startRss) * 100;
    console.log(`RSS: start ${mib(startRss)} MiB, peak ${mib(peak)} MiB, 5 s after the load ${mib(endRss)} MiB ` +
        `(${change >= 0 ? '+' : ''}${change.toFixed(1)} %; goal: within 10 % of the start, 0 errors)`);
    failed = errors > 0 || Math.abs(change) > 10;
} finally {
    await sandbox.close();
}
process.exit(failed ? 1 : 0);
