// Runs one end-to-end test file with Node's test runner for CTest: its spec-style report on
// stdout, and an exit status CTest can tell apart: 0 when tests passed and none failed,
// 1 on any failure, 77 (the tests' SKIP_RETURN_CODE) when every test was skipped, for
// example because the program it drives is not built yet.
import { run } from 'node:test';
import { spec } from 'node:test/reporters';

const files = process.argv.slice(2);
if (files.length === 0) {
    console.error('usage: node run-file.mjs <file.test.mjs>...');
    process.exit(2);
}

let passed = 0;
let failed = 0;
let skipped = 0;
const stream = run({ files, concurrency: 1 });
stream.on('test:pass', (event) => {
    if (event.skip !== undefined && event.skip !== false) {
        skipped++;
    } else if (event.details?.type !== 'suite' && !event.todo) {
        passed++;
    }
});
stream.on('test:fail', (event) => {
    if (event.details?.type !== 'suite' || event.details?.error?.failureType !== 'subtestsFailed') {
        failed++;
    }
});
stream.on('end', () => {
    process.exitCode = failed > 0 ? 1 : passed > 0 ? 0 : skipped > 0 ? 77 : 1;
    if (passed === 0 && failed === 0 && skipped === 0) {
        console.error('no test ran');
    }
});
// Node 20 exports its spec reporter as a class; older releases as a stream transform.
const reporter = /^class\b/.test(Function.prototype.toString.call(spec)) ? new spec() : spec;
stream.compose(reporter).pipe(process.stdout);
