#!/usr/bin/env python3
# Reads an mbox file or a Maildir with Python's standard mailbox and email modules and prints
# what they see as JSON, for the corvelctl export test to compare with the store:
#   readmailbox.py mbox FILE | readmailbox.py maildir FOLDER
# Each message: subject (through the email parser), flags (as the mailbox module reads them),
# the bytes with the mboxrd quoting undone and the Status/X-Status headers taken out (mbox)
# or as they are (Maildir), base64-encoded; mbox adds the "From " line, Maildir the subfolder.
import base64
import email
import email.policy
import json
import mailbox
import os
import re
import sys


def without_status(raw):
    match = re.search(rb'\r?\n(?=\r?\n)', raw)
    head, rest = (raw[:match.end()], raw[match.end():]) if match else (raw, b'')
    lines = re.split(rb'(?<=\n)', head)
    kept = [line for line in lines if not re.match(rb'(?i)(x-)?status:', line)]
    return b''.join(kept) + rest


def subject(raw):
    return str(email.message_from_bytes(raw, policy=email.policy.default)['subject'])


def main():
    kind, path = sys.argv[1], sys.argv[2]
    result = []
    if kind == 'mbox':
        box = mailbox.mbox(path, create=False)
        for key in box.keys():
            raw = re.sub(rb'(?m)^>(>*From )', rb'\1', box.get_bytes(key))
            message = box.get_message(key)
            result.append({'subject': subject(raw), 'flags': ''.join(sorted(message.get_flags())),
                           'from': message.get_from(), 'raw': base64.b64encode(without_status(raw)).decode()})
    else:
        box = mailbox.Maildir(path, factory=None, create=False)
        for key in sorted(box.keys()):
            raw = box.get_bytes(key)
            message = box.get_message(key)
            result.append({'subject': subject(raw), 'flags': message.get_flags(), 'subdir': message.get_subdir(),
                           'raw': base64.b64encode(raw).decode()})
        result.append({'tmp': sorted(os.listdir(os.path.join(path, 'tmp')))})
    json.dump(result, sys.stdout)


main()
