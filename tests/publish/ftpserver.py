"""An FTP server for the upload tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" once it listens. Every connection and command goes to the --log file (a PASS
line without its argument). Faults on request: --refuse-rnto answers every RNTO with 553,
--fail-stor NAME refuses STOR of files whose name contains NAME, --stall-data NAME stops reading a
STOR data connection after its first 64 KiB, --drop-data NAME resets that data connection instead
(and answers 426), --bad-pasv refuses EPSV and answers PASV with an address that is not its own,
--trickle NAME answers STOR of such a file with an endless reply, one byte at a time, --silent
accepts connections and never greets. --read-limit N takes uploads at N bytes a second.
--short-store NAME keeps only half of such a file and still answers success. A NAME starting with
"=" matches the whole file name only.
--eager-pasv sends the reply to an EPSV along with each RNTO reply, before the EPSV is asked, and
then takes that EPSV without a word: the reply is there the moment the command goes out, as with a
very fast server.
"""
import argparse
import os
import socket
import struct
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="webuser")
parser.add_argument("--password", default="pw")
parser.add_argument("--log", required=True)
parser.add_argument("--tls", help="PEM file holding the certificate and its key")
parser.add_argument("--refuse-rnto", action="store_true")
parser.add_argument("--fail-stor")
parser.add_argument("--stall-data")
parser.add_argument("--drop-data")
parser.add_argument("--bad-pasv", action="store_true")
parser.add_argument("--trickle")
parser.add_argument("--silent", action="store_true")
parser.add_argument("--short-store", help="keeps half of each file whose name contains this, answering success")
parser.add_argument("--read-limit", type=int, help="bytes a second taken from each upload")
parser.add_argument("--eager-pasv", action="store_true")
args = parser.parse_args()

log_lock = threading.Lock()


def matches(pattern, name):
    """A fault's NAME: contained in the file's name, or the whole name when it starts with "="."""
    return name == pattern[1:] if pattern.startswith("=") else pattern in name


def log(line):
    with log_lock:
        with open(args.log, "a") as f:
            f.write(line + "\n")


if args.silent:
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        log("CONNECT")
        held.append(conn)

base = FTPHandler
dtp_base = DTPHandler
if args.tls:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    # Clients may start TLS on a data connection before sending the transfer command; this
    # pyftpdlib only listens on it after the command, so the handshake is taken at once here.
    class EagerTLSDTP(TLS_DTPHandler):
        def __init__(self, sock, cmd_channel):
            super().__init__(sock, cmd_channel)
            if self._ssl_requested:
                self.modify_ioloop_events(self.ioloop.READ)

        def readable(self):
            if self._ssl_accepting or (self._ssl_requested and not self.receive):
                return True
            return super().readable()

        def handle_read(self):
            if not self.receive:
                return
            super().handle_read()

    base = TLS_FTPHandler
    dtp_base = EagerTLSDTP


if args.read_limit and not args.tls:
    from pyftpdlib.handlers import ThrottledDTPHandler

    class SlowDTP(ThrottledDTPHandler):
        read_limit = args.read_limit

    dtp_base = SlowDTP


class StallingDTP(dtp_base):
    def handle_read(self):
        name = os.path.basename(getattr(self.file_obj, "name", "") or "")
        if args.stall_data and args.stall_data in name and self.tot_bytes_received >= 65536:
            log("STALL " + name)
            self.del_channel()
            return
        if args.drop_data and matches(args.drop_data, name) and self.tot_bytes_received >= 65536:
            log("DROP " + name)
            # A reset, as a server that is killed or a broken network gives.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.cmd_channel.respond("426 Connection closed; transfer aborted.")
            self.close()
            return
        dtp_base.handle_read(self)

    if not args.tls:
        handle_read_event = handle_read


class Handler(base):
    auth_failed_timeout = 0
    dtp_handler = StallingDTP

    def on_connect(self):
        log("CONNECT")

    def pre_process_command(self, line, cmd, arg):
        log("PASS" if cmd == "PASS" else (cmd + " " + (arg or "")).strip())
        return super().pre_process_command(line, cmd, arg)

    def on_file_received(self, file):
        name = os.path.basename(file)
        if args.short_store and args.short_store in name:
            log("SHORT " + name)
            with open(file, "r+b") as f:
                f.truncate(os.path.getsize(file) // 2)

    def ftp_RNTO(self, path):
        if args.refuse_rnto:
            self._rnfr = None
            self.respond("553 Rename refused.")
            return
        result = super().ftp_RNTO(path)
        if args.eager_pasv:
            super().ftp_EPSV("")
            self._eager_pasv = True
        return result

    def ftp_STOR(self, file, mode="w"):
        if args.fail_stor and args.fail_stor in os.path.basename(file):
            self.respond("552 Storage refused.")
            return
        if args.trickle and args.trickle in os.path.basename(file):
            log("TRICKLE " + os.path.basename(file))
            reply = "150-Getting ready, please wait...\r\n"
            state = {"at": 0}

            def drip():
                if not self.connected:
                    self._drip.cancel()
                    return
                self.push(reply[state["at"] % len(reply)])
                state["at"] += 1

            self._drip = self.ioloop.call_every(0.25, drip)
            return
        return super().ftp_STOR(file, mode)

    def ftp_EPSV(self, line):
        if getattr(self, "_eager_pasv", False):
            self._eager_pasv = False
            return
        if args.bad_pasv:
            self.respond("502 EPSV not implemented.")
            return
        return super().ftp_EPSV(line)

    def close(self):
        if getattr(self, "_drip", None) is not None:
            self._drip.cancel()
        super().close()


if args.tls:
    Handler.certfile = args.tls
    Handler.tls_control_required = True
    Handler.tls_data_required = True

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.passive_ports = None
if args.bad_pasv:
    # TEST-NET-1: an address that is not the server's and that nothing answers on.
    Handler.masquerade_address = "192.0.2.1"
server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.address[1], flush=True)
server.serve_forever()
