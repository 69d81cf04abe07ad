"""The server interface "cbs/interface.php": functions "global.version", "user.login"
and "user.active", answered with UTF-8 JSON reply documents."""

import json
import re

from . import documents, load
from .forms import first_values, parse_form
from .scramble import ScrambleError, unscramble

DEVICE_ID = re.compile(r"[0-9A-F]{32}")


def _refused(code, remark):
    return {"result": False, "sid": "", "remark": remark, "code": code}


def _text(value):
    return value.decode("gbk", errors="replace")


class Interface:
    def __init__(self, state):
        self.state = state

    def answer(self, body, base):
        """The reply document (a dict) for one form body."""
        fields = first_values(parse_form(body))
        if fields.get(b"style") != b"json":
            return _refused("E_STYLE", "不支持的请求格式。")
        function = _text(fields.get(b"func", b""))
        handler = {
            "global.version": self._version,
            "user.login": self._login,
            "user.active": self._active,
        }.get(function)
        if handler is None:
            return _refused("E_FUNC", "未知的接口：%s" % function)
        return handler(fields, base)

    def _unscramble(self, value):
        settings = self.state.settings
        return unscramble(_text(value), settings.scramble_key, settings.scramble_alphabet)

    def _device_ok(self, fields):
        try:
            device = self._unscramble(fields.get(b"devid", b""))
        except ScrambleError:
            return False
        return DEVICE_ID.fullmatch(device.decode("ascii", errors="replace")) is not None

    def _version(self, fields, base):
        if not self._device_ok(fields):
            return _refused("E_DEVID", "设备标识无效！")
        behaviour = self.state.behaviour
        number = behaviour.server_version
        if number is None:
            number = _text(fields.get(b"cbsvers", b""))
        return {
            "result": True,
            "sid": "",
            "remark": "",
            "bgimg": base + "/bgimg/" + behaviour.bgimg if behaviour.bgimg else "",
            "cbsvers": documents.version_notice(base, number, behaviour.package),
        }

    def _login(self, fields, base):
        if not self._device_ok(fields):
            return _refused("E_DEVID", "设备标识无效！")
        behaviour = self.state.behaviour
        if behaviour.refuse_login is not None:
            return _refused("E_REFUSED", behaviour.refuse_login)
        account = _text(fields.get(b"user", b""))
        try:
            password = self._unscramble(fields.get(b"pass", b"")).decode("gbk")
        except (ScrambleError, UnicodeDecodeError):
            password = None
        if password is None or self.state.settings.users.get(account) != password:
            return _refused("E_LOGIN", "账号或密码错误！")
        sid = self.state.open_session(account)
        if behaviour.welcome:
            self.state.queue_notices([documents.welcome_notice(base, account)])
        return {
            "result": True,
            "sid": sid,
            "remark": "登录成功",
            "messages": [],
            "config": documents.server_config(base, behaviour.pulse, behaviour.main_page),
            "menus": load.menu_tree(base, behaviour),
        }

    def _active(self, fields, base):
        if self.state.session_user(_text(fields.get(b"sid", b""))) is None:
            return _refused("E_SESSION", "会话已失效")
        return {"result": True, "sid": _text(fields[b"sid"]), "remark": "",
                "messages": self.state.take_notices()}


def encode(document):
    """UTF-8; a text ordered with "\\udc80".."\\udcff" in it sends those as single raw bytes, not UTF-8."""
    return json.dumps(document, ensure_ascii=False).encode("utf-8", errors="surrogateescape")
