// The programs a user would pick instead of our read tools, timed on the same generated data:
// `khal list` over the events of the calendar bench's .ics and `khard list` over the cards of
// the contacts bench's .vcf. Both read vdirs (one object per file), so the files are split
// here: each event with its moved occurrences (one UID) and the time zones it names into a
// .ics of its own, each card into a .vcf of its own. Each program gets a configuration of
// its own in the work folder; khal builds its cache once before the timing (a warm cache,
// as a user has it), and every timed run is a whole process, start to end, as a user pays.
// The 7-day periods are those of the calendar bench. Prints median and p95 per query.
//
//   node peers.mjs --dir DIR [--ics FILE] [--vcf FILE] [--calls N] [--card-calls M]
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? process.argv[index + 1] : fallback;
}
const dir = option('dir', null);
const icsFile = option('ics', null);
const vcfFile = option('vcf', null);
const calls = Number(option('calls', 20));
const cardCalls = Number(option('card-calls', 3));
const zone = 'Europe/Berlin';
if (!dir || (!icsFile && !vcfFile)) {
    console.error('usage: node peers.mjs --dir DIR [--ics FILE] [--vcf FILE] [--calls N] [--card-calls M]');
    process.exit(2);
}

function stats(values) {
    const sorted = Float64Array.from(values).sort();
    const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
    return { median: at(0.5), p95: at(0.95) };
}

// The lines of a text file with folded lines kept as they are (a split never falls inside one).
const linesOf = (text) => text.split(/\r?\n/).filter((line) => line !== '');

// The VEVENTs of a VCALENDAR grouped by UID, each group with the VTIMEZONEs it names.
function splitCalendar(text) {
    const lines = linesOf(text);
    const zones = new Map(); // TZID -> lines
    const objects = new Map(); // UID -> lines of its components
    for (let i = 0; i < lines.length; i++) {
        if (lines[i] !== 'BEGIN:VTIMEZONE' && lines[i] !== 'BEGIN:VEVENT') {
            continue;
        }
        const kind = lines[i].slice('BEGIN:'.length);
        const end = lines.indexOf(`END:${kind}`, i);
        // Components nested in this one (a VALARM, a zone's rules) end before it does.
        let close = end;
        let depth = 0;
        for (let j = i + 1; j < lines.length; j++) {
            if (lines[j].startsWith('BEGIN:')) {
                depth++;
            } else if (lines[j].startsWith('END:')) {
                if (depth === 0) {
                    close = j;
                    break;
                }
                depth--;
            }
        }
        const block = lines.slice(i, close + 1);
        if (kind === 'VTIMEZONE') {
            const tzid = block.find((line) => line.startsWith('TZID:'));
            zones.set(tzid.slice('TZID:'.length), block);
        } else {
            const uid = block.find((line) => line.startsWith('UID:')).slice('UID:'.length);
            if (!objects.has(uid)) {
                objects.set(uid, []);
            }
            objects.get(uid).push(...block);
        }
        i = close;
    }
    const files = [];
    for (const [uid, block] of objects) {
        const named = [...zones.keys()].filter((tzid) => block.some((line) => line.includes(`TZID=${tzid}:`)));
        files.push({
            uid,
            text: ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Corvel//calendar bench//EN',
                ...named.flatMap((tzid) => zones.get(tzid)), ...block, 'END:VCALENDAR', ''].join('\r\n'),
        });
    }
    return files;
}

function splitCards(text) {
    const cards = [];
    let current = null;
    for (const line of linesOf(text)) {
        if (line === 'BEGIN:VCARD') {
            current = [];
        }
        if (current) {
            current.push(line);
        }
        if (line === 'END:VCARD' && current) {
            // khard leaves out a card without a UID; the generated ones carry none.
            if (!current.some((l) => l.startsWith('UID:'))) {
                current.splice(current.length - 1, 0, `UID:bench-card-${cards.length}`);
            }
            cards.push(current.join('\r\n') + '\r\n');
            current = null;
        }
    }
    return cards;
}

// Runs a program as a user would and returns its wall time in ms; fails on a non-zero exit.
function timed(command, args, env) {
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { env, encoding: 'utf8', maxBuffer: 256 << 20 });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (result.error || result.status !== 0) {
        throw new Error(`${command} ${args.join(' ')} failed (${result.status}): ${result.error ?? result.stderr}`);
    }
    return { ms, stdout: result.stdout };
}

rmSync(dir, { recursive: true, force: true });
mkdirSync(dir, { recursive: true });
const home = join(dir, 'home');
mkdirSync(home);
// Neither program may read the developer's own configuration or data.
const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    TZ: zone,
    LANG: 'C.UTF-8',
    LC_ALL: 'C.UTF-8',
};

if (icsFile) {
    const vdir = join(dir, 'calendar');
    mkdirSync(vdir);
    const files = splitCalendar(readFileSync(icsFile, 'utf8'));
    files.forEach(({ text }, n) => writeFileSync(join(vdir, `event-${n}.ics`), text));
    const config = join(dir, 'khal.conf');
    writeFileSync(
        config,
        [
            '[calendars]',
            '[[bench]]',
            `path = ${vdir}`,
            'type = calendar',
            '[locale]',
            'timeformat = %H:%M',
            'dateformat = %Y-%m-%d',
            'longdateformat = %Y-%m-%d',
            'datetimeformat = %Y-%m-%d %H:%M',
            'longdatetimeformat = %Y-%m-%d %H:%M',
            `local_timezone = ${zone}`,
            `default_timezone = ${zone}`,
            '[sqlite]',
            `path = ${join(dir, 'khal.db')}`,
            '',
        ].join('\n'),
    );
    // The cache is built by the first run; the ones after it only look at the files' times.
    const build = timed('khal', ['-c', config, 'list', '2027-01-04', '7d'], env);
    const isoDay = (ms) => new Date(ms).toISOString().slice(0, 10);
    const times = [];
    let lines = 0;
    for (let n = 0; n < calls; n++) {
        const start = Date.UTC(2027, 0, 4) + (n % 40) * 7 * 86400000;
        const run = timed('khal', ['-c', config, 'list', isoDay(start), '7d'], env);
        times.push(run.ms);
        lines += linesOf(run.stdout).length;
    }
    const { median, p95 } = stats(times);
    console.log(`khal: ${files.length} events in a vdir, cache built in ${(build.ms / 1000).toFixed(1)} s`);
    console.log(
        `khal list, 7-day periods (warm cache, whole process): median ${median.toFixed(1)} ms, ` +
            `p95 ${p95.toFixed(1)} ms over ${calls} runs, ${(lines / calls).toFixed(0)} lines per answer`,
    );
}

if (vcfFile) {
    const vdir = join(dir, 'contacts');
    mkdirSync(vdir);
    const cards = splitCards(readFileSync(vcfFile, 'utf8'));
    cards.forEach((text, n) => writeFileSync(join(vdir, `card-${n}.vcf`), text));
    const config = join(dir, 'khard.conf');
    writeFileSync(
        config,
        [
            '[addressbooks]',
            '[[bench]]',
            `path = ${vdir}`,
            '[general]',
            'default_action = list',
            'editor = /bin/false',
            'merge_editor = /bin/false',
            '',
        ].join('\n'),
    );
    console.log(`khard: ${cards.length} cards in a vdir`);
    // The queries of the contacts bench in kind: many matches, one, none.
    for (const [label, query] of [
        ['family name part, 4 letters', 'ÜLLE'],
        ['whole name with number', 'anna müller 4711'],
        ['address', 'user4711@'],
        ['no match', 'zzq17'],
    ]) {
        const times = [];
        for (let n = 0; n < cardCalls; n++) {
            // khard exits with 1 when nothing matches; that is an answer too.
            const start = process.hrtime.bigint();
            const result = spawnSync('khard', ['-c', config, 'list', query], { env, encoding: 'utf8' });
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
            if (result.error || (result.status !== 0 && !/no contact|found no/i.test(result.stdout + result.stderr))) {
                throw new Error(`khard list ${query} failed (${result.status}): ${result.error ?? result.stderr}`);
            }
        }
        const { median, p95 } = stats(times);
        console.log(
            `khard list, ${label}: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms over ${cardCalls} runs`,
        );
    }
}
