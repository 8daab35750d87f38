"""An SFTP server for the upload tests, on 127.0.0.1 and a free port, with a throwaway host key.

Prints "HOSTKEY <type> <base64>" (its key, as a known_hosts line carries it), "OTHERKEY <type>
<base64>" (a second key of the same type that the server does not hold) and then "PORT <n>" once it
listens. One user logs in with a password and sees --root as "/". Every connection, login and file
operation goes to the --log file (never the password).
"""
import argparse
import asyncio
import os
import sys
import threading

import asyncssh

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="webuser")
parser.add_argument("--password", default="pw")
parser.add_argument("--log", required=True)
parser.add_argument("--key-type", default="ssh-ed25519")
args = parser.parse_args()

log_lock = threading.Lock()


def log(line):
    with log_lock:
        with open(args.log, "a") as f:
            f.write(line + "\n")


def text(path):
    return path.decode("utf-8", "replace") if isinstance(path, bytes) else str(path)


class Server(asyncssh.SSHServer):
    def connection_made(self, conn):
        log("CONNECT")

    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        ok = username == args.user and password == args.password
        log("LOGIN " + ("ok" if ok else "refused"))
        return ok


class Files(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=args.root.encode())

    def open(self, path, pflags, attrs):
        if pflags & asyncssh.FXF_WRITE:
            log("WRITE " + text(path))
        return super().open(path, pflags, attrs)

    def rename(self, oldpath, newpath):
        log("RENAME %s %s" % (text(oldpath), text(newpath)))
        return super().rename(oldpath, newpath)

    def remove(self, path):
        log("REMOVE " + text(path))
        return super().remove(path)

    def mkdir(self, path, attrs):
        log("MKDIR " + text(path))
        return super().mkdir(path, attrs)


def key_line(key):
    return key.export_public_key("openssh").decode().split()[:2]


async def main():
    key = asyncssh.generate_private_key(args.key_type)
    other = asyncssh.generate_private_key(args.key_type)
    server = await asyncssh.create_server(
        Server, "127.0.0.1", 0, server_host_keys=[key], sftp_factory=Files, allow_scp=False,
        process_factory=None)
    print("HOSTKEY " + " ".join(key_line(key)), flush=True)
    print("OTHERKEY " + " ".join(key_line(other)), flush=True)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
