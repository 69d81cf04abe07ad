"""Command line of the demo back end."""

import argparse
import ipaddress
import os
import shutil
import sys
import tempfile

from . import settings as settings_module
from .handler import DemoServer
from .state import Behaviour, ServerState
from .tls import TlsError


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="server.py", description="Demo back end for the Velmo client.")
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to serve on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8765, help="port; 0 picks a free one (default 8765)")
    parser.add_argument("--port-file", help="write the port served on into this file once listening")
    parser.add_argument("--settings", default=settings_module.DEFAULT_PATH,
                        help="settings file with [Protocol] and [Users] (default: demo.cfg beside server.py)")
    parser.add_argument("--scramble-key", help="scrambling key, instead of the settings file's")
    parser.add_argument("--scramble-alphabet", help="scrambling alphabet, instead of the settings file's")
    parser.add_argument("--print-client-config", action="store_true",
                        help="print the client's VelmoConfig.cfg for this server and exit")
    parser.add_argument("--refuse-login", metavar="REMARK", help="refuse every login with this remark")
    parser.add_argument("--delay", type=float, default=0.0, help="seconds to wait before each interface answer")
    parser.add_argument("--not-json", action="store_true", help="answer the interface with text that is not JSON")
    parser.add_argument("--http-error", type=int, default=0, help="answer the interface with this HTTP status")
    parser.add_argument("--server-version", help="client version to offer (default: the client's own)")
    parser.add_argument("--pulse", default="60", help="keep-alive interval in seconds sent at login")
    parser.add_argument("--bgimg", default="login-blue.png", help="login background picture name ('' for none)")
    parser.add_argument("--packages-dir", metavar="DIR", help="serve update packages (and their .sig) from DIR")
    parser.add_argument("--package", metavar="NAME", help="update package that the version notice names")
    parser.add_argument("--no-welcome", action="store_true", help="queue no welcome notice at login")
    parser.add_argument("--menu-entries", type=int, default=0,
                        help="send a generated menu tree of N entries, each with icons of its own")
    parser.add_argument("--service-pages", action="store_true",
                        help="add the print and import pages to the menu tree")
    parser.add_argument("--icon-latency", type=float, default=0.0, help="seconds to wait before each icon answer")
    parser.add_argument("--https", action="store_true",
                        help="serve HTTPS with an authority and certificate made at start (see --tls-folder)")
    parser.add_argument("--tls-folder", metavar="DIR",
                        help="where --https keeps them; the client is to trust DIR/ca.pem (default: a temporary folder)")
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    arguments = parser.parse_args(argv)
    if not is_loopback(arguments.host):
        parser.error("--host must be a loopback address: the demo accounts are public")
    return arguments


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def main(argv=None):
    arguments = parse_arguments(sys.argv[1:] if argv is None else argv)
    try:
        settings = settings_module.load(arguments.settings, arguments.scramble_key, arguments.scramble_alphabet)
    except (OSError, ValueError) as error:
        sys.stderr.write("demo server: unusable settings: %s\n" % error)
        return 2
    if arguments.print_client_config:
        sys.stdout.write(settings_module.client_config(settings, arguments.host, arguments.port))
        return 0

    behaviour = Behaviour(refuse_login=arguments.refuse_login, delay=arguments.delay, not_json=arguments.not_json,
                          http_error=arguments.http_error, server_version=arguments.server_version,
                          pulse=arguments.pulse, bgimg=arguments.bgimg, welcome=not arguments.no_welcome,
                          menu_entries=arguments.menu_entries, icon_latency=arguments.icon_latency,
                          package=arguments.package, service_pages=arguments.service_pages)
    tls_folder = None
    made_folder = arguments.https and not arguments.tls_folder
    if arguments.https:
        tls_folder = arguments.tls_folder or tempfile.mkdtemp(prefix="velmo-demo-tls-")
    try:
        server = DemoServer((arguments.host, arguments.port), ServerState(settings, behaviour), arguments.verbose,
                            arguments.packages_dir, tls_folder)
    except TlsError as error:
        sys.stderr.write("demo server: no certificate: %s\n" % error)
        return 2
    port = server.server_address[1]
    if arguments.port_file:
        temporary = arguments.port_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as stream:
            stream.write("%d\n" % port)
        os.replace(temporary, arguments.port_file)
    sys.stderr.write("demo server: %s://%s:%d/cbs/interface.php\n" % (server.scheme, arguments.host, port))
    if tls_folder:
        sys.stderr.write("demo server: clients are to trust %s\n" % os.path.join(tls_folder, "ca.pem"))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        if made_folder:
            shutil.rmtree(tls_folder, ignore_errors=True)
    return 0
