// kill -9 of the server while SDK clients change every card of a vdir through it, again and
// again on one folder. After each kill every .vcf file must be whole (the card as it was or
// as a tool changed it, never a part of one), and a rescan must read every file again
// without a problem.
//
//   CORVEL_BUILD_DIR=build node kill.mjs [--kills N] [--cards M] [--clients C]
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';
import { Client, StreamableHTTPClientTransport } from '../../tests/e2e/lib/sdk.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const kills = option('kills', 20);
const cardCount = option('cards', 300);
const clientCount = option('clients', 4);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandbox = await Sandbox.create(null);
sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
const folder = sandbox.path('cards');
mkdirSync(folder);
// A long note makes each write take a while, so that kills land inside writes.
const note = 'x'.repeat(64 * 1024);
for (let i = 1; i <= cardCount; i++) {
    writeFileSync(join(folder, `card-${i}.vcf`),
        `BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-${i}\r\nFN:Person ${i}\r\nN:Person ${i};;;;\r\nEND:VCARD\r\n`);
}

async function corvelctl(...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    const exit = await proc.waitForExit({ timeout: 600000 });
    if (exit.code !== 0) {
        throw new Error(`corvelctl ${args.join(' ')} failed: ${proc.describe()}`);
    }
    return proc.stdout;
}

const identifier = (await corvelctl('resource', 'add', 'vdir-contacts', folder)).split('\t')[0];
const problems = [];
const figures = { kills: 0, changedFiles: 0, oldFiles: 0, leftTemporary: 0 };

for (let round = 1; round <= kills; round++) {
    const server = await sandbox.startServer();
    const clients = [];
    for (let c = 0; c < clientCount; c++) {
        const client = new Client({ name: `kill-${c}`, version: '1.0' });
        await client.connect(new StreamableHTTPClientTransport(new URL(server.url)));
        clients.push(client);
    }
    let next = 1;
    const work = clients.map(async (client) => {
        while (next <= cardCount) {
            const id = next++;
            try {
                await client.callTool({
                    name: 'contact_update',
                    arguments: { id, organization: `Round ${round}`, note: `${note}${round}` },
                });
            } catch {
                return; // the server is gone
            }
        }
    });
    await sleep(200 + ((round * 7919) % 1500));
    await server.stop({ signal: 'SIGKILL' });
    figures.kills += 1;
    await Promise.allSettled(work);

    for (const name of readdirSync(folder)) {
        if (name.startsWith('.')) {
            figures.leftTemporary += 1;
            continue;
        }
        const text = readFileSync(join(folder, name), 'utf8');
        const whole = text.startsWith('BEGIN:VCARD\r\n') && text.trimEnd().endsWith('END:VCARD') &&
            /\r\nFN:Person \d+\r\n/.test(text);
        if (!whole) {
            problems.push(`round ${round}: ${name} is not a whole card (${text.length} bytes)`);
        } else if (text.includes(`ORG:Round ${round}`)) {
            figures.changedFiles += 1;
        } else {
            figures.oldFiles += 1;
        }
    }
    const synced = await corvelctl('resource', 'sync', identifier);
    if (!/ 0 left out$/m.test(synced)) {
        problems.push(`round ${round}: the rescan left files out: ${synced}`);
    }
}

console.log(JSON.stringify(figures));
await sandbox.close();
if (problems.length > 0) {
    console.error(problems.join('\n'));
    process.exit(1);
}
console.log('every file whole after every kill');
