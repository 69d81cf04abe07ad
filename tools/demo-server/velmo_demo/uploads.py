"""The upload address of the spreadsheet import: "data" holds a JSON array of rows, sent as
percent-encoded UTF-8; the answer is a reply document. Test knobs make it refuse one upload,
answer with no reply document, a redirect or an HTTP error, or close the connection instead."""

import json

from .forms import first_values, parse_form
from .state import Upload

# As a server answers when the session has expired: off to its login page.
REDIRECT = (302, "text/html; charset=utf-8", b"")
REDIRECT_TARGET = "/cbs/main.php"
NOT_A_REPLY = "<html><body>上传已收到</body></html>".encode("utf-8")


def _reply(result, remark=""):
    document = {"result": result} if result else {"result": False, "remark": remark}
    return 200, "application/json; charset=utf-8", json.dumps(document, ensure_ascii=False).encode("utf-8")


def _read(body):
    """(data text, rows) of a form body; either is None when it cannot be read."""
    raw = first_values(parse_form(body)).get(b"data")
    try:
        data = raw.decode("utf-8") if raw is not None else None
    except UnicodeDecodeError:
        data = None
    try:
        rows = json.loads(data) if data is not None else None
    except ValueError:
        rows = None
    return data, rows


def _is_rows(rows):
    return isinstance(rows, list) and all(isinstance(row, dict) for row in rows)


def answer(state, body, connection=0):
    """(status, content type, body) for one upload, or None: close without answering. The
    upload is recorded with the number of the connection it came on, and its rows are kept
    when they are accepted."""
    data, rows = _read(body)
    accepted = False
    with state.lock:
        behaviour = state.behaviour
        refusal = behaviour.upload_refuse
        if refusal is not None and refusal["chunk"] == len(state.uploads):
            answered = _reply(False, refusal.get("remark", ""))
        elif behaviour.upload_close or (behaviour.upload_close_from is not None
                                        and len(state.uploads) >= behaviour.upload_close_from):
            answered = None
        elif behaviour.upload_redirect:
            answered = REDIRECT
        elif behaviour.upload_http_error:
            answered = behaviour.upload_http_error, "text/plain; charset=utf-8", "服务器错误".encode("utf-8")
        elif behaviour.upload_not_reply:
            answered = 200, "text/html; charset=utf-8", NOT_A_REPLY
        elif data is None:
            answered = _reply(False, "缺少 UTF-8 编码的 data 字段")
        elif not _is_rows(rows):
            answered = _reply(False, "data 不是行的 JSON 数组")
        else:
            answered, accepted = _reply(True), True
        state.uploads.append(Upload(data, rows, answered[0] if answered else 0, accepted, connection))
    return answered


def stored_rows(state):
    """The rows of every accepted upload, in order."""
    with state.lock:
        return [row for upload in state.uploads if upload.stored for row in upload.rows]


def connections(state):
    """What GET /control/upload-connections answers."""
    with state.lock:
        return [upload.connection for upload in state.uploads]


def listed(state):
    """What GET /control/uploads answers."""
    with state.lock:
        return [{"data": upload.data, "rows": upload.rows, "status": upload.status} for upload in state.uploads]
