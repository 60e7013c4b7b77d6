// What the end-to-end tests of the tools share: corvelctl runs on a sandbox's store, and the
// one text a tool answers with.
import assert from 'node:assert/strict';

import { binary } from './harness.mjs';

// Runs corvelctl in the sandbox and hands back how it ended and what it wrote.
export async function runCorvelctl(sandbox, ...args) {
    const proc = sandbox.spawn(binary('corvelctl'), args, { name: `corvelctl ${args[0]}` });
    sandbox.watchSanitizers(proc);
    const exit = await proc.waitForExit();
    return { code: exit.code, stdout: proc.stdout, stderr: proc.stderr, describe: () => proc.describe() };
}

// Runs corvelctl in the sandbox, which must succeed, and hands back its standard output.
export async function corvelctl(sandbox, ...args) {
    const run = await runCorvelctl(sandbox, ...args);
    assert.equal(run.code, 0, run.describe());
    return run.stdout;
}

// The one text content of a tool result.
export function textOf(result) {
    assert.equal(result.content.length, 1, 'one text result');
    assert.equal(result.content[0].type, 'text');
    return result.content[0].text;
}

// Calls a tool and hands back its text and whether it is an error.
export async function call(client, name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    return { text: textOf(result), isError: result.isError === true };
}
