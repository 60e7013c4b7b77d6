// mail_search end to end over a store of generated mails: the mails are written as a
// Maildir and imported with corvelctl (the import rate and the store's size on disk are
// figures of their own), the real server runs on the sandbox's private bus and store, and
// the official SDK client calls the tool as a model would. In the same run notmuch indexes
// the same Maildir and answers the same queries, for a yardstick. Prints median and p95 per
// kind of query. Then mail_mark and mail_move change one mail of the same store, timed the
// same way, and a search checks that the index followed the moves.
//
//   CORVEL_BUILD_DIR=build node mail-e2e.mjs [--mails N] [--searches M] [--changes K] [--no-notmuch]
import { execFile, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

const run = promisify(execFile);

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const mailCount = option('mails', 100000);
const searches = option('searches', 100);
const changes = option('changes', 100);
const withNotmuch = !process.argv.includes('--no-notmuch');

// A small deterministic generator (mulberry32, exact in 32-bit integer arithmetic), so that
// every run writes and searches the same mails.
let seed = 20250304;
function random(bound) {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % bound;
}

// A vocabulary of pronounceable words with a few dozen real ones, used with the skewed
// frequencies of natural language (the word of rank r about 1/(r + 10) as often as others).
const syllables = ['ka', 'lo', 'mi', 'ne', 'ru', 'ta', 'vi', 'so', 'pe', 'da', 'fo', 'gu', 'ha', 'je', 'zi', 'bo',
    'ce', 'di', 'fa', 'ge', 'ho', 'ju', 'ke', 'la', 'mo', 'nu', 'pi', 'ra', 'se', 'to', 'un', 'ex', 'ar', 'el', 'in',
    'or', 'st', 'tr', 'qu', 'sch'];
const realWords = ['report', 'meeting', 'budget', 'invoice', 'project', 'deadline', 'Grüße', 'über', 'Straße',
    'review', 'schedule', 'contract', 'release', 'customer', 'weekend', 'holiday', 'question', 'answer', 'draft',
    'agenda', 'minutes', 'quarter', 'figures', 'thanks', 'regards', 'attached', 'please', 'tomorrow', 'Montag',
    'février', 'año', 'naïve'];
const vocabulary = [];
{
    const seen = new Set();
    for (const word of realWords) {
        seen.add(word);
        vocabulary.push(word);
    }
    while (vocabulary.length < 30000) {
        let word = '';
        for (let n = 2 + random(3); n > 0; n--) {
            word += syllables[random(syllables.length)];
        }
        if (!seen.has(word)) {
            seen.add(word);
            vocabulary.push(word);
        }
    }
}
const cumulative = new Float64Array(vocabulary.length);
{
    let sum = 0;
    for (let r = 0; r < vocabulary.length; r++) {
        sum += 1 / (r + 10);
        cumulative[r] = sum;
    }
}
function word() {
    const x = (random(1 << 30) / (1 << 30)) * cumulative[cumulative.length - 1];
    let low = 0;
    let high = cumulative.length - 1;
    while (low < high) {
        const mid = (low + high) >> 1;
        if (cumulative[mid] < x) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return vocabulary[low];
}

const given = ['Anna', 'Jürgen', 'Sofia', 'Chen', 'Fatima', 'Lars', 'Zoë', 'Mateo', 'Ingrid', 'Kwame', 'Aiko', 'Pavel'];
const family = ['Müller', 'Smith', 'García', 'Nakamura', 'Okafor', 'Dubois', 'Kowalski', 'Johansson', 'Rossi', 'Singh'];
const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const days = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

function person() {
    const g = given[random(given.length)];
    const f = family[random(family.length)];
    const address = `${g}.${f}`.normalize('NFD').replace(/[^A-Za-z.]/g, '').toLowerCase();
    return `${g} ${f} <${address}@example${random(50)}.org>`;
}

function rfc2822(time) {
    const d = new Date(time);
    const pad = (n) => String(n).padStart(2, '0');
    return `${days[d.getUTCDay()]}, ${pad(d.getUTCDate())} ${months[d.getUTCMonth()]} ${d.getUTCFullYear()} ` +
        `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())} +0000`;
}

// The subject of every generated mail, by its number.
const subjects = [];
// Two adjacent words of a body, both rare (of rank 2,000 or beyond), as they were written.
const rarePhrases = [];
const rank = new Map(vocabulary.map((w, r) => [w, r]));

// One mail of 250 to 450 words (a few hundred distinct ones), in paragraphs of sentences.
function message(i, time) {
    const subject = Array.from({ length: 3 + random(6) }, word).join(' ');
    subjects[i] = subject;
    const to = Array.from({ length: 1 + random(3) }, person).join(', ');
    const headers = [
        `From: ${person()}`,
        `To: ${to}`,
        ...(random(4) === 0 ? [`Cc: ${person()}`] : []),
        `Subject: ${subject}`,
        `Date: ${rfc2822(time)}`,
        `Message-ID: <${i}.${time}@bench.example>`,
        'MIME-Version: 1.0',
        'Content-Type: text/plain; charset=utf-8',
        'Content-Transfer-Encoding: 8bit',
    ];
    const paragraphs = [];
    let left = 250 + random(200);
    while (left > 0) {
        const sentences = [];
        for (let s = 2 + random(4); s > 0 && left > 0; s--) {
            const n = Math.min(left, 6 + random(12));
            left -= n;
            const words = Array.from({ length: n }, word);
            for (let k = 1; k < n; k++) {
                if (rank.get(words[k - 1]) >= 2000 && rank.get(words[k]) >= 2000 && rarePhrases.length < 20000) {
                    rarePhrases.push(`${words[k - 1]} ${words[k]}`);
                }
            }
            words[0] = words[0][0].toUpperCase() + words[0].slice(1);
            sentences.push(`${words.join(' ')}.`);
        }
        // Wrapped at about 72 columns, as mailers do.
        const lines = [];
        let line = '';
        for (const piece of sentences.join(' ').split(' ')) {
            if (line.length + piece.length > 72) {
                lines.push(line);
                line = piece;
            } else {
                line = line ? `${line} ${piece}` : piece;
            }
        }
        lines.push(line);
        paragraphs.push(lines.join('\n'));
    }
    return `${headers.join('\n')}\n\n${paragraphs.join('\n\n')}\n`;
}

// The Maildir: every mail in cur/, seen, one in ten flagged, dated over ten years in an order
// that has nothing to do with the file names.
function writeMaildir(root) {
    mkdirSync(join(root, 'cur'), { recursive: true });
    mkdirSync(join(root, 'new'), { recursive: true });
    mkdirSync(join(root, 'tmp'), { recursive: true });
    const start = Date.UTC(2015, 0, 1);
    const span = 10 * 365 * 24 * 3600 * 1000;
    let bytes = 0;
    for (let i = 0; i < mailCount; i++) {
        const time = start + Math.floor((random(1 << 30) / (1 << 30)) * span);
        const text = message(i, time);
        bytes += Buffer.byteLength(text);
        writeFileSync(join(root, 'cur', `${1700000000 + i}.${i}.bench:2,${random(10) === 0 ? 'FS' : 'S'}`), text);
    }
    return bytes;
}

function diskSize(path) {
    const info = statSync(path);
    if (!info.isDirectory()) {
        return info.size;
    }
    return readdirSync(path).reduce((sum, name) => sum + diskSize(join(path, name)), 0);
}

function stats(values) {
    const sorted = Float64Array.from(values).sort();
    const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
    return { median: at(0.5), p95: at(0.95) };
}

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}
const notmuchThere = withNotmuch && spawnSync('notmuch', ['--version']).status === 0;
if (withNotmuch && !notmuchThere) {
    console.error('note: notmuch is not installed (bench/mail-e2e/run.sh installs it); the comparison is left out');
}

const sandbox = await Sandbox.create(null);
try {
    const root = sandbox.path('Maildir');
    let started = process.hrtime.bigint();
    const maildirBytes = writeMaildir(root);
    const seconds = (since) => Number(process.hrtime.bigint() - since) / 1e9;
    console.log(
        `mails: ${mailCount}, ${mib(maildirBytes)} in the Maildir (${Math.round(maildirBytes / mailCount)} bytes ` +
            `each on average; written in ${seconds(started).toFixed(1)} s)`,
    );

    // The store is created first, so that only the import counts: process start, reading
    // the files, the bulk store jobs and their indexing.
    const ctl = (...args) => run(binary('corvelctl'), args, { env: sandbox.env, maxBuffer: 64 << 20 });
    await ctl('collections');
    started = process.hrtime.bigint();
    const imported = await ctl('import', '--collection', '4', root);
    const importSeconds = seconds(started);
    if (!imported.stdout.includes(`${mailCount} imported, 0 failed`)) {
        throw new Error(`unexpected import output: ${imported.stdout}${imported.stderr}`);
    }
    console.log(
        `corvelctl import: ${Math.round(mailCount / importSeconds)} mails/s (${importSeconds.toFixed(1)} s; ` +
            'goal: 5000 mails/s)',
    );
    console.log(
        `store on disk: ${mib(diskSize(join(sandbox.dirs.data, 'corvel')))} ` +
            `(${(diskSize(join(sandbox.dirs.data, 'corvel')) / maildirBytes).toFixed(2)} times the Maildir)`,
    );

    // The same queries for both: vocabulary words of three letters or more (frequent ones,
    // which many mails hold, and rare ones), two-letter syllables, and (no goal, the worst
    // case of a substring search) two frequent words run together, which no mail holds while
    // every part of them is common.
    const kinds = [
        ['word of 3+ characters, frequent', () => vocabulary[40 + random(400)]],
        ['word of 3+ characters, rare', () => vocabulary[10000 + random(20000)]],
        ['two characters', () => syllables[random(syllables.length - 1)].slice(0, 2)],
        ['text no mail holds', () => vocabulary[40 + random(400)] + vocabulary[40 + random(400)]],
        ['rare two-word phrase', () => rarePhrases[random(rarePhrases.length)]],
        // The longest query the tools take: 1,000 characters of one that folding makes four
        // (U+3300), or 1,000 common letters run together.
        [
            'longest query (1,000 characters)',
            () => {
                if (random(2) === 0) {
                    return '\u3300'.repeat(1000);
                }
                let text = '';
                while (text.length < 1000) {
                    text += syllables[random(syllables.length)];
                }
                return text.slice(0, 1000);
            },
        ],
    ];
    const queries = kinds.map(([label, make]) => [label, Array.from({ length: searches }, make)]);

    // A second folder for the moves; the changing tools run without asking, so that the
    // figures are the tools' own and not a notification's round trip.
    const archiveLine = (await ctl('collection', 'create', '--parent', '3', '--name', 'Archive', '--type', 'mail'))
        .stdout;
    const archiveId = Number(/\d+/.exec(archiveLine)[0]);
    sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });

    const server = await sandbox.startServer();
    const client = await sandbox.connect(server.url);
    // Warm-up: connections, the server's first store open, the page cache.
    for (let i = 0; i < 10; i++) {
        await client.callTool({ name: 'mail_search', arguments: { query: vocabulary[i] } });
    }
    const ours = new Map();
    for (const [label, list] of queries) {
        const times = [];
        let listed = 0;
        for (const query of list) {
            const begin = process.hrtime.bigint();
            const result = await client.callTool({ name: 'mail_search', arguments: { query } });
            times.push(Number(process.hrtime.bigint() - begin) / 1e6);
            if (result.isError) {
                throw new Error(`mail_search failed: ${result.content[0].text}`);
            }
            listed += result.content[0].text.split('\n').filter((line) => line.startsWith('  Id: ')).length;
        }
        const figures = stats(times);
        ours.set(label, figures);
        const goal = label === 'two characters' ? 500 : label === 'text no mail holds' ? null : 50;
        if (label.startsWith('rare two-word') && listed === 0) {
            throw new Error('no rare phrase was found');
        }
        console.log(
            `mail_search, ${label}: median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms, ` +
                `${(listed / list.length).toFixed(1)} mails per answer` +
                (goal === null ? '' : ` (goal: median under ${goal} ms)`),
        );
    }

    // One mail in the middle of the store, found by its whole subject.
    const probe = Math.floor(mailCount / 2);
    const searchProbe = async () => {
        const result = await client.callTool({
            name: 'mail_search',
            arguments: { query: subjects[probe], field: 'subject', limit: 100 },
        });
        return result.content[0].text;
    };
    const blocks = (await searchProbe()).split(/\n(?=\S)/).filter((block) => block.startsWith(`${subjects[probe]}\n`));
    if (blocks.length !== 1) {
        throw new Error(`the probe's subject is not one mail's: ${blocks.length} blocks`);
    }
    const probeId = Number(/\n {2}Id: (\d+)/.exec(blocks[0])[1]);
    const timed = async (name, args) => {
        const begin = process.hrtime.bigint();
        const result = await client.callTool({ name, arguments: args });
        const ms = Number(process.hrtime.bigint() - begin) / 1e6;
        if (result.isError) {
            throw new Error(`${name} failed: ${result.content[0].text}`);
        }
        return ms;
    };
    const markTimes = [];
    const moveTimes = [];
    let folder = 4;
    for (let i = 0; i < changes; i++) {
        markTimes.push(await timed('mail_mark', { id: probeId, read: i % 2 === 1, important: i % 2 === 0 }));
        folder = folder === 4 ? archiveId : 4;
        moveTimes.push(await timed('mail_move', { id: probeId, folder_id: folder }));
    }
    for (const [name, times] of [['mail_mark', markTimes], ['mail_move', moveTimes]]) {
        const figures = stats(times);
        console.log(
            `${name} of one mail: median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms ` +
                '(goal: median under 20 ms)',
        );
    }
    // The index is exact: the mail is found once, in the folder it is in now.
    const after = (await searchProbe()).split(/\n(?=\S)/).filter((block) => block.includes(`\n  Id: ${probeId}`));
    const where = `\n  Folder: ${folder === 4 ? 'Inbox' : 'Archive'} (folder_id: ${folder})\n`;
    if (after.length !== 1 || !after[0].includes(where)) {
        throw new Error(`after the moves the search shows: ${after.join('\n---\n')}`);
    }
    console.log(`after ${changes} moves the search finds mail ${probeId} once, in folder ${folder}`);

    if (notmuchThere) {
        const config = sandbox.path('notmuch-config');
        writeFileSync(
            config,
            [
                '[database]',
                `path=${root}`,
                '[user]',
                'name=Bench',
                'primary_email=bench@example.org',
                '[new]',
                'tags=',
                'ignore=',
                '[search]',
                'exclude_tags=',
                '[maildir]',
                'synchronize_flags=false',
                '',
            ].join('\n'),
        );
        const env = { ...sandbox.env, NOTMUCH_CONFIG: config };
        const notmuch = (...args) => run('notmuch', args, { env, maxBuffer: 64 << 20 });
        started = process.hrtime.bigint();
        await notmuch('new', '--quiet');
        const indexSeconds = seconds(started);
        console.log(
            `notmuch new: ${Math.round(mailCount / indexSeconds)} mails/s (${indexSeconds.toFixed(1)} s), ` +
                `database ${mib(diskSize(join(root, '.notmuch')))}`,
        );
        for (let i = 0; i < 10; i++) {
            await notmuch('search', '--limit=20', '--sort=newest-first', vocabulary[i]);
        }
        for (const [label, list] of queries) {
            const times = [];
            for (const query of list) {
                const begin = process.hrtime.bigint();
                // Quoted, so that a syllable such as "or" is a term and not an operator.
                await notmuch('search', '--limit=20', '--sort=newest-first', `"${query}"`);
                times.push(Number(process.hrtime.bigint() - begin) / 1e6);
            }
            const theirs = stats(times);
            const mine = ours.get(label);
            console.log(
                `notmuch search, ${label}: median ${theirs.median.toFixed(1)} ms, p95 ${theirs.p95.toFixed(1)} ms; ` +
                    `mail_search / notmuch: ${(mine.median / theirs.median).toFixed(2)}`,
            );
        }
        console.log(
            'note: notmuch matches whole words (terms), mail_search any substring; each notmuch search is a ' +
                'process of its own, each mail_search an HTTP round trip of the SDK client',
        );
    }
} finally {
    await sandbox.close();
}
