// The reading calendar tools end to end over a large calendar: 10,000 events over a year
// (one in ten recurring: daily, weekly, monthly rules, a third of those with an excluded and
// a moved occurrence; some all-day, some in UTC) and 2,000 to-dos (most with a due date,
// some completed), written as one .ics with its VTIMEZONE the way calendar programs export,
// imported with corvelctl; the real server runs on the sandbox's private bus and store, in
// Europe/Berlin, and the official SDK client asks as a model would: calendar_events and
// calendar_free_busy for 7-day periods, calendar_free_busy for 31-day ones, and
// calendar_todo_list. Prints the first call, median and p95 of the following ones for each,
// and the server's peak resident memory.
//
// With --keep-ics FILE the generated calendar is also written to FILE, for the peers that
// read the same events (bench/compare/peers.mjs).
//
//   CORVEL_BUILD_DIR=build node calendar-e2e.mjs [--events N] [--todos T] [--calls M] [--warmup W]
//       [--keep-ics FILE]
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const eventCount = option('events', 10000);
const todoCount = option('todos', 2000);
const calls = option('calls', 100);
const warmup = option('warmup', 5);
const zone = 'Europe/Berlin';
const keepIndex = process.argv.lastIndexOf('--keep-ics');
const keepIcs = keepIndex > 0 ? process.argv[keepIndex + 1] : null;

// A small deterministic generator, so that every run lists the same calendar.
let seed = 20260101;
function random(bound) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % bound;
}

const berlin = [
    'BEGIN:VTIMEZONE',
    'TZID:Europe/Berlin',
    'BEGIN:DAYLIGHT',
    'TZOFFSETFROM:+0100',
    'TZOFFSETTO:+0200',
    'TZNAME:CEST',
    'DTSTART:19700329T020000',
    'RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU',
    'END:DAYLIGHT',
    'BEGIN:STANDARD',
    'TZOFFSETFROM:+0200',
    'TZOFFSETTO:+0100',
    'TZNAME:CET',
    'DTSTART:19701025T030000',
    'RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU',
    'END:STANDARD',
    'END:VTIMEZONE',
];

const pad = (n, width = 2) => String(n).padStart(width, '0');
// Wall-clock stamps computed in UTC arithmetic: the file says which zone they are in.
function stamp(date) {
    return (
        `${date.getUTCFullYear()}${pad(date.getUTCMonth() + 1)}${pad(date.getUTCDate())}` +
        `T${pad(date.getUTCHours())}${pad(date.getUTCMinutes())}00`
    );
}
const day = (date) => stamp(date).slice(0, 8);
const hours = (date, h) => new Date(date.getTime() + h * 3600000);

function todos(count) {
    const lines = [];
    for (let i = 0; i < count; i++) {
        const due = new Date(Date.UTC(2027, 0, 1, 17, 0) + random(365) * 86400000);
        lines.push('BEGIN:VTODO', `UID:todo-${i}@calendar.example`, 'DTSTAMP:20270101T000000Z', `SUMMARY:To-do ${i}`);
        if (i % 5 !== 0) {
            lines.push(i % 2 ? `DUE;VALUE=DATE:${day(due)}` : `DUE;TZID=${zone}:${stamp(due)}`);
        }
        if (i % 3 === 0) {
            lines.push(`PRIORITY:${1 + (i % 9)}`);
        }
        if (i % 10 === 0) {
            lines.push('STATUS:COMPLETED', 'COMPLETED:20270101T100000Z');
        }
        lines.push('END:VTODO');
    }
    return lines;
}

function ics(count, todoCount) {
    const rules = ['FREQ=DAILY;COUNT=200', 'FREQ=WEEKLY;BYDAY=MO,WE,FR', 'FREQ=WEEKLY;INTERVAL=2',
        'FREQ=MONTHLY;BYDAY=2TU', 'FREQ=DAILY;INTERVAL=3;UNTIL=20280101T000000Z'];
    const yearStart = Date.UTC(2027, 0, 1, 0, 0);
    const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Corvel//calendar bench//EN', ...berlin];
    for (let i = 0; i < count; i++) {
        let start = new Date(yearStart + (random(365 * 14) + 7 * 14) * 3600000);
        const uid = `bench-${i}@calendar.example`;
        const event = ['BEGIN:VEVENT', `UID:${uid}`, 'DTSTAMP:20270101T000000Z', `SUMMARY:Event ${i}`];
        if (i % 7 === 0) {
            event.push(`LOCATION:Room ${i % 40}`);
        }
        const recurring = i % 10 === 0;
        if (recurring) {
            // Series begin earlier, so that the periods meet them in their middle.
            start = hours(start, -24 * 180);
        }
        const kind = i % 10;
        if (kind === 9) {
            event.push(`DTSTART;VALUE=DATE:${day(start)}`, `DTEND;VALUE=DATE:${day(hours(start, 24 * (1 + (i % 3))))}`);
        } else if (kind === 8) {
            event.push(`DTSTART:${stamp(start)}Z`, 'DURATION:PT45M');
        } else {
            event.push(`DTSTART;TZID=${zone}:${stamp(start)}`, `DTEND;TZID=${zone}:${stamp(hours(start, 1))}`);
        }
        const overrides = [];
        if (recurring) {
            event.push(`RRULE:${rules[(i / 10) % rules.length]}`);
            if (i % 30 === 0) {
                // One occurrence cancelled, the one before it moved by two hours.
                const rule = rules[(i / 10) % rules.length];
                const step = rule.includes('MONTHLY') ? 0 : rule.includes('WEEKLY') ? 7 : 3;
                if (step > 0) {
                    const moved = hours(start, 24 * step * 20);
                    event.push(`EXDATE;TZID=${zone}:${stamp(hours(start, 24 * step * 21))}`);
                    overrides.push(
                        'BEGIN:VEVENT',
                        `UID:${uid}`,
                        'DTSTAMP:20270101T000000Z',
                        `SUMMARY:Event ${i} (moved)`,
                        `RECURRENCE-ID;TZID=${zone}:${stamp(moved)}`,
                        `DTSTART;TZID=${zone}:${stamp(hours(moved, 2))}`,
                        `DTEND;TZID=${zone}:${stamp(hours(moved, 3))}`,
                        'END:VEVENT',
                    );
                }
            }
        }
        event.push('END:VEVENT');
        lines.push(...event, ...overrides);
    }
    lines.push(...todos(todoCount), 'END:VCALENDAR', '');
    return lines.join('\r\n');
}

async function run(sandbox, ...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    const exit = await proc.waitForExit({ timeout: 600000 });
    if (exit.code !== 0) {
        throw new Error(`corvelctl ${args.join(' ')} failed: ${proc.describe()}`);
    }
    return proc;
}

function stats(values) {
    const sorted = Float64Array.from(values).sort();
    const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
    return { median: at(0.5), p95: at(0.95) };
}

// The peak resident set of a process (Linux), in MiB.
function peakRss(pid) {
    const match = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmHWM:\s+(\d+) kB$/m);
    return match ? Number(match[1]) / 1024 : NaN;
}

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandbox = await Sandbox.create(null);
try {
    const file = sandbox.path('calendar.ics');
    writeFileSync(file, ics(eventCount, todoCount));
    if (keepIcs) {
        copyFileSync(file, keepIcs);
    }
    const importStart = process.hrtime.bigint();
    const imported = await run(sandbox, 'import', '--collection', '2', file);
    const importSeconds = Number(process.hrtime.bigint() - importStart) / 1e9;
    if (!imported.stdout.includes(`${eventCount + todoCount} imported, 0 failed`)) {
        throw new Error(`unexpected import output: ${imported.stdout}`);
    }

    const server = await sandbox.startServer({ env: { TZ: zone } });
    const client = await sandbox.connect(server.url);
    const rssIdle = peakRss(server.pid);
    // Periods move through the year, a week at a time, so that each call lists other days:
    // a Monday and the Sunday after it (a date as the end includes that day).
    const isoDay = (date) => date.toISOString().slice(0, 10);
    const period = (n, days) => {
        const start = new Date(Date.UTC(2027, 0, 4) + (n % 40) * 7 * 86400000);
        return { start: isoDay(start), end: isoDay(hours(start, 24 * (days - 1))) };
    };
    const measure = async (name, argumentsFor) => {
        const call = async (n) => {
            const begin = process.hrtime.bigint();
            const result = await client.callTool({ name, arguments: argumentsFor(n) });
            const ms = Number(process.hrtime.bigint() - begin) / 1e6;
            if (result.isError) {
                throw new Error(`${name} failed: ${result.content[0].text}`);
            }
            return { ms, lines: result.content[0].text.split('\n').length };
        };
        const first = await call(0);
        for (let i = 1; i <= warmup; i++) {
            await call(i);
        }
        const times = [];
        let lines = 0;
        for (let i = 0; i < calls; i++) {
            const { ms, lines: n } = await call(i);
            times.push(ms);
            lines += n;
        }
        return { first: first.ms, ...stats(times), lines: lines / calls };
    };
    const runs = [
        ['calendar_events, 7-day periods', 'calendar_events', (n) => period(n, 7)],
        ['calendar_free_busy, 7-day periods', 'calendar_free_busy', (n) => period(n, 7)],
        ['calendar_free_busy, 31-day periods', 'calendar_free_busy', (n) => period(n, 31)],
        ['calendar_todo_list, no arguments', 'calendar_todo_list', () => ({})],
        ['calendar_todo_list, due within 30 days', 'calendar_todo_list', () => ({ due_within_days: 30 })],
    ];
    console.log(
        `events: ${eventCount} (10 % recurring), to-dos: ${todoCount}, imported in ${importSeconds.toFixed(1)} s`,
    );
    for (const [label, name, argumentsFor] of runs) {
        const { first, median, p95, lines } = await measure(name, argumentsFor);
        console.log(
            `${label}: first call ${first.toFixed(1)} ms, median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms ` +
                `over ${calls} calls, ${lines.toFixed(0)} lines per answer (goal: under 150 ms)`,
        );
    }
    console.log(
        `server peak RSS: ${peakRss(server.pid).toFixed(1)} MiB (${rssIdle.toFixed(1)} MiB before the first call; ` +
            'goal: under 150 MB)',
    );
} finally {
    await sandbox.close();
}
