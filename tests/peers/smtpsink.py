#!/usr/bin/python3
# A local SMTP server for tests, on aiosmtpd: it takes every mail and writes what it got,
# one JSON object a line, to DIR/received.jsonl ("auth" for each login attempt, "mail" for
# each MAIL FROM, "data" for each mail with its envelope and bytes in base64).
#
#   smtpsink.py DIR MODE [USER PASSWORD]
#
# MODE "starttls": STARTTLS offered and required before anything else, and a login required;
# "ssl": TLS from the start (SMTPS), a login required; "plain": neither TLS nor STARTTLS, a
# login taken but not required, so that a client that should have refused to talk in the
# clear shows up in the file. The certificate (DIR/cert.pem, for localhost and 127.0.0.1) is
# made anew with openssl.
#
# Prints "ready PORT" once it listens on 127.0.0.1, and ends when its standard input closes
# or on SIGTERM. Needs Debian's python3 (/usr/bin/python3) with python3-aiosmtpd.

import base64
import json
import logging
import os
import ssl
import subprocess
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Sink:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", encoding="utf-8")

    def record(self, entry):
        with self.lock:
            self.file.write(json.dumps(entry) + "\n")
            self.file.flush()

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.record({"event": "mail", "from": address})
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
        self.record({
            "event": "data",
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "login": login,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "data": base64.b64encode(envelope.original_content).decode(),
        })
        return "250 Message accepted for delivery"


class LocalController(Controller):
    # Listens on a free port (port 0) and learns which one before checking it answers.
    def _trigger_server(self):
        self.port = self.server.sockets[0].getsockname()[1]
        super()._trigger_server()


def main():
    # The refusals that tests provoke (a failed TLS handshake, a login without TLS in "ssl"
    # mode) are expected; the test reads the outcome from the file, not from the log.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    folder, mode = sys.argv[1], sys.argv[2]
    user = sys.argv[3].encode() if len(sys.argv) > 3 else None
    password = sys.argv[4].encode() if len(sys.argv) > 4 else None
    sink = Sink(os.path.join(folder, "received.jsonl"))

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user
              and auth_data.password == password)
        sink.record({"event": "auth", "mechanism": mechanism, "success": ok})
        # Not handled: the server answers 235 or 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    options = {"authenticator": authenticate}
    if mode == "starttls":
        options.update(tls_context=context, require_starttls=True, auth_required=True)
    elif mode == "ssl":
        options.update(ssl_context=context, auth_required=True, auth_require_tls=False)
    elif mode == "plain":
        options.update(auth_require_tls=False)
    else:
        sys.exit(f"unknown mode {mode}")
    controller = LocalController(sink, hostname="127.0.0.1", port=0, **options)
    controller.start()
    print(f"ready {controller.port}", flush=True)
    sys.stdin.buffer.read()
    controller.stop()


if __name__ == "__main__":
    main()
