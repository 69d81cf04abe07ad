"""The control address through which tests steer the server and read what it received.

GET  /control/ping             "ok" once the server answers
POST /control                  JSON object: behaviour fields to change and actions
GET  /control/requests         JSON array of {"method", "path", "query", "body" (Base64)}, in order;
                               "query": the fields of the path's query as the server reads them,
                               name -> array of values (UTF-8, "+" a space)
GET  /control/requests/<n>     the raw body of request n (from 0)
GET  /control/uploads          JSON array of {"data", "rows", "status"}, one per upload, in order
GET  /control/upload-connections  JSON array: for each upload, in order, the number of the
                               connection it came on (connections are numbered from 1 as accepted)
GET  /control/sessions         JSON object sid -> account
GET  /control/client-config    the client's VelmoConfig.cfg for this server
POST /control/unscramble       body: a scrambled text; answer: the value bytes, or 422
"""

import base64
import dataclasses
import json
from urllib.parse import parse_qs, urlsplit

from . import settings as settings_module
from . import uploads
from .scramble import ScrambleError, unscramble
from .state import Behaviour

# Behaviour field -> the JSON types it accepts (None: may be reset with null).
FIELD_TYPES = {
    "refuse_login": (str, type(None)),
    "delay": (int, float),
    "not_json": (bool,),
    "http_error": (int,),
    "server_version": (str, type(None)),
    "pulse": (str,),
    "bgimg": (str,),
    "bgimg_delay": (int, float),
    "welcome": (bool,),
    "package": (str, type(None)),
    "package_rate": (int, float),
    "menu_entries": (int,),
    "icon_latency": (int, float),
    "service_pages": (bool,),
    "service_host": (str, type(None)),
    "upload_refuse": (dict, type(None)),
    "upload_not_reply": (bool,),
    "upload_http_error": (int,),
    "upload_close": (bool,),
    "upload_close_from": (int, type(None)),
    "upload_redirect": (bool,),
    "upload_delay": (int, float),
    "pdf_delay": (int, float),
    "main_page": (str,),
}
assert set(FIELD_TYPES) == {f.name for f in dataclasses.fields(Behaviour)}

ACTIONS = {"expire_sessions", "notices", "clear_requests"}


class ControlError(ValueError):
    pass


def _query_fields(path):
    return parse_qs(urlsplit(path).query, keep_blank_values=True)


def _is_refusal(value):
    chunk, remark = value.get("chunk"), value.get("remark", "")
    return (set(value) <= {"chunk", "remark"} and isinstance(chunk, int) and not isinstance(chunk, bool)
            and chunk >= 0 and isinstance(remark, str))


class Control:
    def __init__(self, state, address, authority=None):
        self.state = state
        self.address = address
        self.authority = authority

    def get(self, path):
        """(status, content type, body) for a GET, or None when the path is not a control one."""
        if path == "/control/ping":
            return 200, "text/plain", b"ok"
        if path == "/control/requests":
            with self.state.lock:
                listed = [{"method": r.method, "path": r.path, "query": _query_fields(r.path),
                           "body": base64.b64encode(r.body).decode("ascii")} for r in self.state.requests]
            return 200, "application/json", json.dumps(listed).encode("utf-8")
        if path == "/control/uploads":
            return 200, "application/json", json.dumps(uploads.listed(self.state), ensure_ascii=False).encode("utf-8")
        if path == "/control/upload-connections":
            return 200, "application/json", json.dumps(uploads.connections(self.state)).encode("utf-8")
        if path.startswith("/control/requests/"):
            index = path[len("/control/requests/"):]
            with self.state.lock:
                if not index.isdigit() or int(index) >= len(self.state.requests):
                    return 404, "text/plain", b"no such request"
                return 200, "application/octet-stream", self.state.requests[int(index)].body
        if path == "/control/sessions":
            with self.state.lock:
                sessions = dict(self.state.sessions)
            return 200, "application/json", json.dumps(sessions, ensure_ascii=False).encode("utf-8")
        if path == "/control/client-config":
            host, port = self.address[:2]
            text = settings_module.client_config(self.state.settings, host, port, self.authority)
            return 200, "text/plain", text.encode("ascii")
        return None

    def post(self, path, body):
        if path == "/control":
            try:
                self.apply(json.loads(body.decode("utf-8")))
            except (ValueError, ControlError) as error:
                return 400, "text/plain", str(error).encode("utf-8")
            behaviour = dataclasses.asdict(self.state.behaviour)
            return 200, "application/json", json.dumps(behaviour, ensure_ascii=False).encode(
                "utf-8", errors="surrogateescape")
        if path == "/control/unscramble":
            settings = self.state.settings
            try:
                value = unscramble(body.decode("ascii", errors="replace"), settings.scramble_key,
                                   settings.scramble_alphabet)
            except ScrambleError as error:
                return 422, "text/plain", str(error).encode("utf-8")
            return 200, "application/octet-stream", value
        return None

    def apply(self, orders):
        if not isinstance(orders, dict):
            raise ControlError("a JSON object is expected")
        unknown = set(orders) - set(FIELD_TYPES) - ACTIONS
        if unknown:
            raise ControlError("unknown: " + ", ".join(sorted(unknown)))
        for name, value in orders.items():
            accepted = FIELD_TYPES.get(name)
            if accepted and (not isinstance(value, accepted) or (isinstance(value, bool) and bool not in accepted)):
                raise ControlError("wrong type for " + name)
        refusal = orders.get("upload_refuse")
        if refusal is not None and not _is_refusal(refusal):
            raise ControlError('upload_refuse must be null or {"chunk": number from 0, "remark": text}')
        notices = orders.get("notices", [])
        if not isinstance(notices, list):
            raise ControlError("notices must be an array")
        with self.state.lock:
            for name in FIELD_TYPES:
                if name in orders:
                    setattr(self.state.behaviour, name, orders[name])
            if orders.get("clear_requests"):
                self.state.requests.clear()
                self.state.uploads.clear()
        if orders.get("expire_sessions"):
            self.state.expire_sessions()
        self.state.queue_notices(notices)
