#!/usr/bin/python3
# Prints what Python's standard mailbox module sees in a Maildir tree, as JSON: for the top
# folder ("") and each Maildir++ folder, the subject of every mail with its sub-folder (new or
# cur) and its flags.
import json
import mailbox
import sys


def mails(box):
    seen = {}
    for key in box.iterkeys():
        message = box.get_message(key)
        seen[str(message['subject'])] = {'subdir': message.get_subdir(), 'flags': message.get_flags()}
    return seen


def main():
    top = mailbox.Maildir(sys.argv[1], factory=None, create=False)
    tree = {'': mails(top)}
    for name in top.list_folders():
        tree[name] = mails(top.get_folder(name))
    print(json.dumps(tree, sort_keys=True))


main()
