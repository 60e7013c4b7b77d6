// The calendar tools end to end: an .ics imported with corvelctl into the sandbox's store,
// then calendar_list and calendar_events through the official SDK client against the
// running server, whose time zone the test fixes (Europe/Berlin, summer time until
// 2026-10-25).
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { Sandbox, binary, defaultTimeout, missingBinaries } from './lib/harness.mjs';
import { runCorvelctl, textOf } from './lib/tools.mjs';

const skip = missingBinaries('corvelmcpprotocol', 'corvelctl');
// Each test's own limit; a limit on the describe would bound the whole group.
const timeout = 3 * defaultTimeout;
const zone = { TZ: 'Europe/Berlin' };

// A weekly stand-up (five Mondays from 5 October 2026) whose 12 October is cancelled and
// whose 19 October moved to Tuesday afternoon, an all-day trip, a to-do, and on line 34 an
// event whose start does not read.
const calendar = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//Corvel//e2e//EN',
    'BEGIN:VEVENT',
    'UID:standup@e2e',
    'DTSTAMP:20260901T000000Z',
    'SUMMARY:Stand-up',
    'LOCATION:Room 2',
    'DTSTART;TZID=Europe/Berlin:20261005T091500',
    'DTEND;TZID=Europe/Berlin:20261005T093000',
    'RRULE:FREQ=WEEKLY;COUNT=5',
    'EXDATE;TZID=Europe/Berlin:20261012T091500',
    'END:VEVENT',
    'BEGIN:VEVENT',
    'UID:standup@e2e',
    'DTSTAMP:20260901T000000Z',
    'SUMMARY:Stand-up (moved)',
    'RECURRENCE-ID;TZID=Europe/Berlin:20261019T091500',
    'DTSTART;TZID=Europe/Berlin:20261020T140000',
    'DTEND;TZID=Europe/Berlin:20261020T141500',
    'END:VEVENT',
    'BEGIN:VEVENT',
    'UID:trip@e2e',
    'DTSTAMP:20260901T000000Z',
    'SUMMARY:Trip to Lyon',
    'DTSTART;VALUE=DATE:20261015',
    'DTEND;VALUE=DATE:20261018',
    'END:VEVENT',
    'BEGIN:VTODO',
    'UID:todo@e2e',
    'SUMMARY:Book the train',
    'DUE;VALUE=DATE:20261010',
    'END:VTODO',
    'BEGIN:VEVENT',
    'UID:broken@e2e',
    'SUMMARY:Unreadable',
    'DTSTART:sometime',
    'END:VEVENT',
    'END:VCALENDAR',
    '',
].join('\r\n');

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

describe('calendar tools', { skip }, () => {
    test('a calendar imported with corvelctl is listed, and its events with their occurrences', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const ics = sandbox.path('work.ics');
        writeFileSync(ics, calendar);

        const imported = await runCorvelctl(sandbox, 'import', '--collection', '2', ics);
        assert.equal(imported.code, 1, 'the unreadable event makes the import report failure');
        assert.equal(imported.stdout, `${ics}: 3 imported, 1 failed\n`);
        assert.match(imported.stderr, new RegExp(`${escaped(ics)}:34: `));

        const created = await runCorvelctl(
            sandbox,
            'collection',
            'create',
            '--parent',
            '0',
            '--resource',
            'corvel_calendar',
            '--name',
            'Holidays',
            '--type',
            'calendar',
            '--read-only',
        );
        assert.equal(created.code, 0, created.stderr);
        const holidays = created.stdout.trim();

        const server = await sandbox.startServer({ env: zone });
        const client = await sandbox.connect(server.url);

        const calendars = await client.callTool({ name: 'calendar_list', arguments: {} });
        assert.equal(calendars.isError, false, textOf(calendars));
        assert.equal(
            textOf(calendars),
            `Personal Calendar (id: 2) [events, todos, journals]\n` +
                `Holidays (id: ${holidays}) [events, todos, journals] [read-only]`,
        );

        const events = await client.callTool({
            name: 'calendar_events',
            arguments: { start: '2026-10-05', end: '2026-10-26' },
        });
        assert.equal(events.isError, false, textOf(events));
        const lines = textOf(events).split('\n');
        const ids = lines.map((line) => line.match(/ \(id: (\d+)\)$/)?.[1]);
        assert.ok(ids.every((id) => id !== undefined), `every line names its item: ${lines}`);
        const [standup, trip] = ids;
        assert.deepEqual(lines, [
            `2026-10-05 09:15 - 09:30: Stand-up (location: Room 2) (id: ${standup})`,
            `2026-10-15 - 2026-10-17 (all day): Trip to Lyon (id: ${trip})`,
            `2026-10-20 14:00 - 14:15: Stand-up (moved) (id: ${standup})`,
            // After the change to winter time, still at a quarter past nine.
            `2026-10-26 09:15 - 09:30: Stand-up (location: Room 2) (id: ${standup})`,
        ]);
        assert.notEqual(standup, trip);

        // One day with nothing in it: the cancelled Monday.
        const cancelled = await client.callTool({
            name: 'calendar_events',
            arguments: { start: '2026-10-12', end: '2026-10-12' },
        });
        assert.equal(cancelled.isError, false);
        assert.equal(textOf(cancelled), 'No event between 2026-10-12 00:00 and 2026-10-13 00:00');

        // A UTC start, shown in the server's zone: the trip's last day and the moved stand-up.
        const fromUtc = await client.callTool({
            name: 'calendar_events',
            arguments: { start: '2026-10-16T22:00Z', end: '2026-10-20T15:00' },
        });
        assert.equal(
            textOf(fromUtc),
            `2026-10-15 - 2026-10-17 (all day): Trip to Lyon (id: ${trip})\n` +
                `2026-10-20 14:00 - 14:15: Stand-up (moved) (id: ${standup})`,
        );

        const reversed = await client.callTool({
            name: 'calendar_events',
            arguments: { start: '2026-10-14T10:00', end: '2026-10-14T09:00' },
        });
        assert.equal(reversed.isError, true);
        assert.equal(textOf(reversed), 'Argument end must be after start');

        const tooLong = await client.callTool({
            name: 'calendar_events',
            arguments: { start: '2026-01-01', end: '2027-01-02' },
        });
        assert.equal(tooLong.isError, true);
        assert.equal(textOf(tooLong), 'Period must not exceed 366 days');
    });

    test('the tool list describes both tools', { timeout }, async (t) => {
        const sandbox = await Sandbox.create(t);
        const server = await sandbox.startServer({ env: zone });
        const client = await sandbox.connect(server.url);
        const { tools } = await client.listTools();
        const events = tools.find((tool) => tool.name === 'calendar_events');
        assert.ok(events, 'calendar_events is listed');
        assert.equal(events.title, 'Calendar Events');
        assert.deepEqual(Object.keys(events.inputSchema.properties).sort(), ['end', 'start']);
        assert.deepEqual(events.inputSchema.required ?? [], []);
        assert.equal(events.annotations.readOnlyHint, true);
        const list = tools.find((tool) => tool.name === 'calendar_list');
        assert.ok(list, 'calendar_list is listed');
        assert.equal(list.title, 'List Calendars');
        assert.equal(list.annotations.readOnlyHint, true);
        // A new store: its default calendar, empty.
        assert.equal(
            textOf(await client.callTool({ name: 'calendar_list' })),
            'Personal Calendar (id: 2) [events, todos, journals]',
        );
        assert.equal(
            textOf(await client.callTool({ name: 'calendar_events', arguments: { start: '2026-10-14' } })),
            'No event between 2026-10-14 00:00 and 2026-10-21 00:00',
        );
    });
});
