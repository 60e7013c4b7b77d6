// The changing calendar tools end to end: each call asks on a notification, which the
// notification peer answers; accepted calls write, a rejected one writes nothing. What the
// server wrote is then read back through corvelctl's export as another calendar program
// would read the file, line by line. The server's zone is fixed (Europe/Berlin, summer
// time until 2026-10-25).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { runCorvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl', 'corvel-notification-peer');
const timeout = 4 * defaultTimeout;
const zone = { TZ: 'Europe/Berlin' };

// The components of an iCalendar text, each as its unfolded lines (RFC 5545, 3.1).
function components(ics, kind) {
    const lines = ics.replace(/\r?\n[ \t]/g, '').split(/\r?\n/);
    const found = [];
    let current = null;
    let depth = 0;
    for (const line of lines) {
        if (line === `BEGIN:${kind}` && current === null) {
            current = [];
            depth = 0;
        } else if (current !== null) {
            if (line.startsWith('BEGIN:')) depth += 1;
            if (line === `END:${kind}` && depth === 0) {
                found.push(current);
                current = null;
                continue;
            }
            if (line.startsWith('END:')) depth -= 1;
            current.push(line);
        }
    }
    return found;
}

describe('changing calendar tools', { skip, timeout }, () => {
    test('accepted calls create, update and delete; a rejected call changes nothing', async (t) => {
        const sandbox = await Sandbox.create(t);
        const peer = await sandbox.startNotificationPeer({ mode: 'accept' });
        const server = await sandbox.startServer({ env: zone });
        const client = await sandbox.connect(server.url);
        const call = async (name, args) => {
            const result = await client.callTool({ name, arguments: args });
            return { text: textOf(result), isError: result.isError === true };
        };
        const createdId = (result, pattern) => {
            assert.equal(result.isError, false, result.text);
            const match = result.text.match(pattern);
            assert.ok(match, result.text);
            return Number(match[1]);
        };

        const review = createdId(
            await call('calendar_create_event', {
                summary: 'Review',
                start: '2026-10-14T14:00',
                end: '2026-10-14T15:30',
                location: 'Room 2',
            }),
            /^Event "Review" created in calendar "Personal Calendar" \(item id: (\d+)\)$/,
        );
        const asked = await peer.waitForEvent((e) => e.event === 'notify');
        assert.deepEqual(
            asked.actions.filter((_, i) => i % 2 === 1),
            ['Accept', 'Reject'],
        );
        assert.match(asked.body, /^Run "Create Event"\?\n/);
        assert.match(asked.body, /\nsummary: Review(\n|$)/);

        const trip = createdId(
            await call('calendar_create_event', { summary: 'Trip', start: '2026-10-15', end: '2026-10-17' }),
            /^Event "Trip" created in calendar "Personal Calendar" \(item id: (\d+)\)$/,
        );
        const todo = createdId(
            await call('calendar_create_todo', { summary: 'Send report', due: '2026-10-14T17:00', priority: 1 }),
            /^To-do "Send report" created in calendar "Personal Calendar" \(item id: (\d+)\)$/,
        );
        createdId(
            await call('calendar_create_journal', { summary: 'Notes', date: '2026-10-14' }),
            /^Journal entry "Notes" created in calendar "Personal Calendar" \(item id: (\d+)\)$/,
        );

        // Moved across the change to winter time: still an hour and a half on the clock.
        assert.deepEqual(await call('calendar_update_incidence', { id: review, start: '2026-10-26T14:00' }), {
            text: `Event "Review" updated (item id: ${review})`,
            isError: false,
        });
        assert.deepEqual(await call('calendar_update_incidence', { id: todo, completed: true }), {
            text: `To-do "Send report" updated (item id: ${todo})`,
            isError: false,
        });

        assert.deepEqual(await call('calendar_events', { start: '2026-10-14', end: '2026-10-31' }), {
            text:
                `2026-10-15 - 2026-10-17 (all day): Trip (id: ${trip})\n` +
                `2026-10-26 14:00 - 15:30: Review (location: Room 2) (id: ${review})`,
            isError: false,
        });
        assert.deepEqual(await call('calendar_todo_list', { include_completed: true }), {
            text: `[x] Send report (due 2026-10-14 17:00, priority 1, id: ${todo})`,
            isError: false,
        });
        assert.deepEqual(await call('calendar_free_busy', { start: '2026-10-26T09:00', end: '2026-10-26T17:00' }), {
            text:
                'Busy:\n  2026-10-26 14:00 - 15:30: Review\nFree:\n' +
                '  2026-10-26 09:00 - 14:00\n  2026-10-26 15:30 - 17:00',
            isError: false,
        });

        // What another calendar program reads from the exported file.
        const exported = await runCorvelctl(sandbox, 'export', '--collection', '2');
        assert.equal(exported.code, 0, exported.stderr);
        const events = components(exported.stdout, 'VEVENT');
        const reviewLines = events.find((lines) => lines.includes('SUMMARY:Review'));
        const tripLines = events.find((lines) => lines.includes('SUMMARY:Trip'));
        assert.ok(reviewLines && tripLines, exported.stdout);
        assert.ok(reviewLines.includes('DTSTART;TZID=Europe/Berlin:20261026T140000'), reviewLines.join('\n'));
        assert.ok(reviewLines.includes('DTEND;TZID=Europe/Berlin:20261026T153000'), reviewLines.join('\n'));
        assert.ok(reviewLines.includes('SEQUENCE:1'), reviewLines.join('\n'));
        for (const name of ['DTSTAMP', 'CREATED', 'LAST-MODIFIED']) {
            const line = reviewLines.find((l) => l.startsWith(`${name}:`));
            assert.match(line ?? '', new RegExp(`^${name}:\\d{8}T\\d{6}Z$`), `${name} in UTC`);
        }
        const uids = events.map((lines) => lines.find((l) => l.startsWith('UID:')));
        assert.ok(uids.every((uid) => uid && uid.length > 'UID:'.length), 'every event has a UID');
        assert.equal(new Set(uids).size, uids.length, 'the UIDs differ');
        assert.ok(tripLines.includes('DTSTART;VALUE=DATE:20261015'), tripLines.join('\n'));
        assert.ok(tripLines.includes('DTEND;VALUE=DATE:20261018'), 'an all-day end is the day after the last one');
        assert.ok(
            components(exported.stdout, 'VTIMEZONE').some((lines) => lines.includes('TZID:Europe/Berlin')),
            'the zone the times name is defined in the file',
        );

        await peer.call('SetMode', 'string:reject');
        assert.deepEqual(await call('calendar_delete_incidence', { id: review }), {
            text: 'Action refused by user',
            isError: true,
        });
        assert.match(
            (await call('calendar_events', { start: '2026-10-26', end: '2026-10-26' })).text,
            /: Review \(location: Room 2\)/,
        );

        await peer.call('SetMode', 'string:accept');
        assert.deepEqual(await call('calendar_delete_incidence', { id: review }), {
            text: `Event "Review" deleted (item id: ${review})`,
            isError: false,
        });
        assert.deepEqual(await call('calendar_events', { start: '2026-10-26', end: '2026-10-26' }), {
            text: 'No event between 2026-10-26 00:00 and 2026-10-27 00:00',
            isError: false,
        });
    });

    test('a server whose zone has no name writes UTC', async (t) => {
        const sandbox = await Sandbox.create(t);
        sandbox.writeConfig('corvelmcpprotocolrc', { General: { AskModify: 'false' } });
        // A POSIX rule of three hours east: no IANA name, so no VTIMEZONE can be written for it.
        const server = await sandbox.startServer({ env: { TZ: '<+03>-3' } });
        const client = await sandbox.connect(server.url);
        const created = await client.callTool({
            name: 'calendar_create_event',
            arguments: { summary: 'Call', start: '2026-10-14T10:00' },
        });
        assert.equal(created.isError, false, textOf(created));
        const events = await client.callTool({ name: 'calendar_events', arguments: { start: '2026-10-14' } });
        assert.match(textOf(events), /^2026-10-14 10:00 - 11:00: Call \(id: \d+\)$/);

        const exported = await runCorvelctl(sandbox, 'export', '--collection', '2');
        assert.equal(exported.code, 0, exported.stderr);
        const [call] = components(exported.stdout, 'VEVENT');
        assert.ok(call.includes('DTSTART:20261014T070000Z'), call.join('\n'));
        assert.ok(call.includes('DTEND:20261014T080000Z'), call.join('\n'));
        assert.deepEqual(components(exported.stdout, 'VTIMEZONE'), []);
    });
});
