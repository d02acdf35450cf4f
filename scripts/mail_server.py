"""Test and demo mail server: SMTP over implicit TLS with one fixed account.

Every accepted message is stored as a file under <dir>/mails/, with the
envelope prepended as X-Envelope-From / X-Envelope-To headers.  Recipients at
the domain "refused.example" are refused, so clients can be tested against a
refused recipient.

Usage: mail_server.py DIR USER PASSWORD
Writes DIR/port once it listens.
"""
import asyncio
import os
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

REFUSED_DOMAIN = "@refused.example"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
                and auth_data.password == self.password):
            return AuthResult(success=True)
        # handled=False lets aiosmtpd answer 535; handled=True would leave the client waiting.
        return AuthResult(success=False, handled=False)


class Store:
    def __init__(self, mail_dir):
        self.mail_dir = mail_dir
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith(REFUSED_DOMAIN):
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = "%d-%06d-%d.eml" % (time.time_ns(), self.count, os.getpid())
        head = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n" % (
            envelope.mail_from, ", ".join(envelope.rcpt_tos))
        content = envelope.original_content or envelope.content
        tmp = os.path.join(self.mail_dir, "." + name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(head.encode("utf-8") + content)
        # Readers never see a half-written file.
        os.replace(tmp, os.path.join(self.mail_dir, name))
        return "250 Message accepted"


def main():
    base, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
    mail_dir = os.path.join(base, "mails")
    os.makedirs(mail_dir, exist_ok=True)

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(os.path.join(base, "server.pem"), os.path.join(base, "server.key"))

    handler = Store(mail_dir)
    auth = Authenticator(user, password)

    def factory():
        # Implicit TLS: aiosmtpd only counts STARTTLS as TLS, so it must not insist.
        return SMTP(handler, authenticator=auth, auth_required=True, auth_require_tls=False,
                    enable_SMTPUTF8=True)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0, ssl=ctx))
    port = server.sockets[0].getsockname()[1]
    tmp = os.path.join(base, ".port.tmp")
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, os.path.join(base, "port"))
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
