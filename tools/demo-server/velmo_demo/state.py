"""What the server knows and what tests have asked of it, shared by the request threads."""

import secrets
import threading
from dataclasses import dataclass, field


@dataclass
class Behaviour:
    """Settings that steer the interface's answers (command line or POST /control)."""
    refuse_login: str = None       # a remark: every login is refused with it ("" too)
    delay: float = 0.0             # seconds to wait before an interface answer
    not_json: bool = False         # answer the interface with text that is not JSON
    http_error: int = 0            # answer the interface with this HTTP status instead
    server_version: str = None     # version number offered; None: the client's own
    pulse: str = "60"              # keep-alive interval, seconds, as the login reply sends it
    bgimg: str = "login-blue.png"  # login background picture; "" sends an empty address
    bgimg_delay: float = 0.0       # seconds to wait before answering a background picture
    welcome: bool = True           # queue a welcome notice at every login
    package: str = None            # update package the version notice names; None: after the version; "": no address
    package_rate: float = 0.0      # bytes a second at which update packages are sent; 0: at once
    menu_entries: int = 0          # > 0: a generated menu tree of this many entries (load.py)
    icon_latency: float = 0.0      # seconds to wait before each icon answer
    service_pages: bool = False    # the menu tree has the print and import pages
    service_host: str = None       # host[:port] the menu names those pages at; None: the one the client used
    upload_refuse: dict = None     # {"chunk": k, "remark": text}: refuse the k-th upload since the last clear
    upload_not_reply: bool = False # answer uploads with text that is no reply document
    upload_http_error: int = 0     # answer uploads with this HTTP status instead
    upload_close: bool = False     # close the connection of an upload without answering
    upload_close_from: int = None  # the same from the k-th upload since the last clear on
    upload_redirect: bool = False  # answer uploads with a redirect to the main page (an expired session)
    upload_delay: float = 0.0      # seconds to wait before answering an upload
    pdf_delay: float = 0.0         # seconds to wait before answering a PDF document
    main_page: str = "/cbs/main.php"  # path of the main page that the login reply names


@dataclass
class Request:
    method: str
    path: str
    body: bytes


@dataclass
class Upload:
    data: str      # the form field "data" as text; None when missing or not UTF-8
    rows: object   # that text read as JSON; None when it is none
    status: int    # HTTP status answered; 0 when the connection was closed instead
    stored: bool   # the rows were accepted and kept
    connection: int = 0  # number of the connection it came on, counting from 1


@dataclass
class ServerState:
    settings: object
    behaviour: Behaviour = field(default_factory=Behaviour)
    lock: threading.Lock = field(default_factory=threading.Lock)
    sessions: dict = field(default_factory=dict)   # sid -> account
    notices: list = field(default_factory=list)    # delivered with the next keep-alive
    requests: list = field(default_factory=list)
    uploads: list = field(default_factory=list)    # Upload, in arrival order
    connections: int = 0                           # connections accepted so far

    def new_connection(self):
        """The number of a connection just accepted."""
        with self.lock:
            self.connections += 1
            return self.connections

    def record(self, method, path, body):
        with self.lock:
            self.requests.append(Request(method, path, body))

    def open_session(self, account):
        sid = secrets.token_hex(16).upper()
        with self.lock:
            self.sessions[sid] = account
        return sid

    def session_user(self, sid):
        with self.lock:
            return self.sessions.get(sid)

    def expire_sessions(self):
        with self.lock:
            self.sessions.clear()

    def queue_notices(self, notices):
        with self.lock:
            self.notices.extend(notices)

    def take_notices(self):
        with self.lock:
            taken, self.notices = self.notices, []
        return taken
