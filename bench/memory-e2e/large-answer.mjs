// Memory of the server around large answers: a store of generated contacts (imported with
// corvelctl), then contact_search "a", which matches nearly every card and answers
// megabytes, a few times in a row. Prints the server's resident set size before, right
// after each call and once the server has settled, and the size and time of each answer.
//
//   CORVEL_BUILD_DIR=build-rel node large-answer.mjs [--contacts N] [--calls C]
import { readFileSync, writeFileSync } from 'node:fs';

import { Sandbox, binary, missingBinaries } from '../../tests/e2e/lib/harness.mjs';

function option(name, fallback) {
    const index = process.argv.lastIndexOf(`--${name}`);
    return index > 0 ? Number(process.argv[index + 1]) : fallback;
}
const contactCount = option('contacts', 50000);
const calls = option('calls', 4);

function vcf(count) {
    const given = ['Anna', 'Jürgen', 'Sofia', 'Chen', 'Fatima', 'Lars', 'Mateo', 'Ingrid', 'Kwame', 'Aiko'];
    const family = ['Müller', 'Smith', 'García', 'Nakamura', 'Okafor', 'Dubois', 'Kowalski', 'Rossi'];
    const cards = [];
    for (let i = 0; i < count; i++) {
        const g = given[i % given.length];
        const f = family[(i * 7) % family.length];
        cards.push(
            [
                'BEGIN:VCARD',
                'VERSION:3.0',
                `FN:${g} ${f} ${i}`,
                `N:${f};${g};;;`,
                `EMAIL;TYPE=INTERNET:user${i}@example${i % 97}.org`,
                `TEL;TYPE=CELL:+49 170 ${String(1000000 + i)}`,
                'END:VCARD',
            ].join('\r\n'),
        );
    }
    return cards.join('\r\n') + '\r\n';
}

function rssMiB(pid) {
    const match = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? (Number(match[1]) / 1024).toFixed(1) : '?';
}

const missing = missingBinaries('corvelmcpprotocol', 'corvelctl');
if (missing) {
    console.error(missing);
    process.exit(1);
}

const sandbox = await Sandbox.create(null);
try {
    const file = sandbox.path('contacts.vcf');
    writeFileSync(file, vcf(contactCount));
    const importer = sandbox.spawn(binary('corvelctl'), ['import', '--collection', '1', file], { name: 'import' });
    const exit = await importer.waitForExit({ timeout: 600000 });
    if (exit.code !== 0) {
        throw new Error(`import failed: ${importer.describe()}`);
    }
    const server = await sandbox.startServer();
    const client = await sandbox.connect(server.url);
    await client.callTool({ name: 'contact_search', arguments: { query: 'zzq' } });
    console.log(`contacts: ${contactCount}; server RSS at start: ${rssMiB(server.pid)} MiB`);
    for (let i = 0; i < calls; i++) {
        const start = process.hrtime.bigint();
        const result = await client.callTool({ name: 'contact_search', arguments: { query: 'a' } });
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        const size = Buffer.byteLength(result.content[0].text);
        console.log(
            `call ${i + 1}: ${(size / 1048576).toFixed(2)} MiB answered in ${ms.toFixed(0)} ms; ` +
                `RSS right after: ${rssMiB(server.pid)} MiB`,
        );
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
    console.log(`server RSS 2 s after the last call: ${rssMiB(server.pid)} MiB`);
    // The server gives back its store caches once no call came for 2 s.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    console.log(`server RSS 4 s after the last call: ${rssMiB(server.pid)} MiB`);
} finally {
    await sandbox.close();
}
