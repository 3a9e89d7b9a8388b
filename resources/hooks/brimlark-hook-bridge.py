#!/usr/bin/env python3
# Brimlark hook bridge. An AI coding tool runs this on every hook call and waits for it, passing
# its JSON payload on standard input. The bridge completes "source", "event", "timestamp" and
# "status", and posts the payload once to Brimlark's endpoint on 127.0.0.1.
#
# It must be quick, quiet and harmless to the tool. The interpreter's start is most of its run, so
# it imports only modules built into the interpreter: the json module's own C reader and writer
# rather than the module, whose import (regular expressions, enums) costs more than all the rest,
# and a plain socket, which also means no proxy variable can send the payload elsewhere. It bounds
# its own run (standard input 5 s and 8 MiB, network 2 s), prints nothing and always exits with
# status 0. An event that cannot be delivered is dropped.
#
# Prompts, commands and file contents go only to a program of the user running the bridge: it
# posts only when every socket listening for 127.0.0.1 at the port belongs to its own user (another
# user's program could take the port while Brimlark is not running), and it holds its end of the
# connection until Brimlark answers, so that Brimlark can tell whose program is posting.
import _socket
import os
import select
import sys
import time

try:
    import _json
except ImportError:
    # An interpreter built without the json module's accelerator: the module does the same.
    _json = None

STDIN_SECONDS = 5.0
# Far more than can be posted; what is read stops here, and a payload cut short is then posted
# as its text (clipped), like any input that is not JSON.
STDIN_BYTES = 8 * 1024 * 1024
NETWORK_SECONDS = 2.0
DEFAULT_PORT = 43434
# The endpoint reads at most 65,536 bytes per request, head included.
MAX_BODY_BYTES = 60000

WORKING_EVENTS = {"sessionstart", "pretooluse", "subagentstart", "notification", "userpromptsubmit"}
FINISHED_EVENTS = {"posttooluse", "stop", "sessionend", "subagentstop", "postcompact", "interrupt",
                   "elicitationresult"}

# The members that offer the user an approve or deny action.
ACTION_KEYS = (
    "actions",
    "approve_label", "approve_title", "allow_label", "allow_title",
    "approve_command", "approveCommand", "allow_command", "allowCommand",
    "approve_url", "approveURL", "allow_url", "allowURL",
    "deny_label", "deny_title", "reject_label", "reject_title",
    "deny_command", "denyCommand", "reject_command", "rejectCommand",
    "deny_url", "denyURL", "reject_url", "rejectURL",
)
# What Brimlark reads of a payload; a payload too large to post is cut down to these, with what
# names the request in its "tool_input" (NAMING_KEYS).
READ_KEYS = (
    "id", "source", "client", "app_name", "app", "agent", "origin", "provider",
    "status", "event", "hook_event", "event_name", "tool", "tool_name", "tool_use_id", "toolUseId",
    "session_id", "sessionId", "cwd", "workdir", "working_directory", "message", "description",
    "notification_type", "notificationType", "title", "detail", "timestamp", "created_at", "time",
    "payload", "events", "turn_id", "attended", "reason", "last_assistant_message", "error",
    "mcp_server_name",
) + ACTION_KEYS
# What the last cut keeps: whose event it is, what happened, where, what it asks about, and the
# actions.
ESSENTIAL_KEYS = frozenset((
    "source", "client", "event", "status", "timestamp", "session_id", "tool_name", "cwd",
    "tool_input", "turn_id", "attended",
) + ACTION_KEYS)
# The members of a tool call's input that say what it would run or touch, which Brimlark shows
# with the request; a cut keeps these of "tool_input" (each shortened to NAMING_CHARACTERS) and
# drops the rest, such as the content of a file to be written.
NAMING_KEYS = ("command", "file_path", "notebook_path", "path", "url", "pattern", "query", "prompt")
NAMING_CHARACTERS = 400


def parse_options(argv):
    values = {"--source": "other", "--event": "", "--port": str(DEFAULT_PORT)}
    i = 0
    while i < len(argv):
        name, equals, inline = argv[i].partition("=")
        if name in values:
            if equals:
                values[name] = inline
            elif i + 1 < len(argv):
                i += 1
                values[name] = argv[i]
        i += 1
    try:
        port = int(values["--port"])
    except ValueError:
        port = DEFAULT_PORT
    if not 0 < port < 65536:
        port = DEFAULT_PORT
    return values["--source"], values["--event"], port


def read_input():
    try:
        if os.isatty(0):
            return ""
    except Exception:
        return ""
    deadline = time.monotonic() + STDIN_SECONDS
    chunks = []
    size = 0
    try:
        while size < STDIN_BYTES:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                break
            ready, _, _ = select.select([0], [], [], remaining)
            if not ready:
                break
            chunk = os.read(0, min(65536, STDIN_BYTES - size))
            if not chunk:
                break
            chunks.append(chunk)
            size += len(chunk)
    except Exception:
        pass
    return b"".join(chunks).decode("utf-8", "replace").strip()


class JsonReadOptions:
    """What the C reader asks of its owner: json.loads's defaults."""
    strict = True
    object_hook = None
    object_pairs_hook = None
    parse_float = float
    parse_int = int
    parse_constant = {"-Infinity": float("-inf"), "Infinity": float("inf"), "NaN": float("nan")}.__getitem__


def json_loads(text):
    """json.loads(text) for a text without white space around it."""
    if _json is None:
        import json
        return json.loads(text)
    # Raises StopIteration where no value starts, ValueError on a malformed one.
    value, end = _json.make_scanner(JsonReadOptions)(text, 0)
    if end != len(text):
        raise ValueError("extra data at %d" % end)
    return value


def not_serializable(value):
    raise TypeError("%s is not JSON serializable" % type(value).__name__)


def json_dumps(value):
    """json.dumps(value), byte for byte."""
    if _json is None:
        import json
        return json.dumps(value)
    if isinstance(value, str):
        return _json.encode_basestring_ascii(value)
    # Circular references checked, ", " and ": " between members, keys as given, NaN allowed.
    write = _json.make_encoder({}, not_serializable, _json.encode_basestring_ascii, None, ": ", ", ",
                               False, False, True)
    return "".join(write(value, 0))


def payload_of(text):
    if not text:
        return {}
    try:
        value = json_loads(text)
    except Exception:
        return {"message": text}
    if isinstance(value, dict):
        return value
    return {"message": str(value)}


def names_a_tool(value):
    if not isinstance(value, str):
        return False
    text = value.lower()
    return "claude" in text or "codex" in text or "openai" in text or "chatgpt" in text


def status_for(event_name):
    name = event_name.lower()
    if name in ("permissionrequest", "elicitation"):
        return "asking"
    if name == "permissiondenied" or name.endswith("failure"):
        return "error"
    if name in WORKING_EVENTS:
        return "working"
    if name in FINISHED_EVENTS:
        return "finished"
    return "working"


def utc_now():
    seconds, nanos = divmod(time.time_ns(), 1000000000)
    text = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds))
    micros = nanos // 1000
    if micros:
        text += ".%06d" % micros
    return text + "Z"


def complete(payload, source, event):
    if "source" not in payload:
        payload["source"] = source
    elif not names_a_tool(payload["source"]) and "client" not in payload:
        # The tool's own "source" (Claude Code's "startup", "resume", ...) is kept; the tool that
        # ran the hook goes where Brimlark looks next, so the event is still attributed to it.
        payload["client"] = source
    if "event" not in payload and event:
        payload["event"] = event
    if "timestamp" not in payload:
        payload["timestamp"] = utc_now()
    if "status" not in payload:
        payload["status"] = status_for(event or str(payload.get("event", "")))
    # Claude Code tells its hooks, not their input, whether anyone is at the terminal ("-p" runs
    # nobody attends): a request there is refused by the tool itself and asks nobody.
    if source == "claude" and "attended" not in payload and \
            os.environ.get("CLAUDE_CODE_SESSION_ATTENDED") == "0":
        payload["attended"] = False
    return payload


def clipped(value, limit):
    if isinstance(value, str):
        return value if len(value) <= limit else value[:limit] + "\u2026"
    if isinstance(value, dict):
        return {key: clipped(item, limit) for key, item in list(value.items())[:50]}
    if isinstance(value, list):
        return [clipped(item, limit) for item in value[:50]]
    return value


def naming_input(value):
    """What of a tool call's input names what it asks about, cut short; None when nothing does."""
    if isinstance(value, str):
        return clipped(value, NAMING_CHARACTERS) if value.strip() else None
    if not isinstance(value, dict):
        return None
    named = {}
    for key in NAMING_KEYS:
        item = value.get(key)
        if isinstance(item, str):
            named[key] = clipped(item, NAMING_CHARACTERS)
        elif isinstance(item, list) and all(isinstance(word, str) for word in item):
            # A command given as its words: as many as fit in the same length.
            words, size = [], 0
            for word in item:
                if size >= NAMING_CHARACTERS:
                    break
                words.append(clipped(word, NAMING_CHARACTERS - size))
                size += len(word) + 1
            named[key] = words
    return named or None


def encoded(payload):
    return json_dumps(payload).encode("utf-8")


def body_of(payload):
    body = encoded(payload)
    if len(body) <= MAX_BODY_BYTES:
        return body
    kept = {key: payload[key] for key in READ_KEYS if key in payload}
    named = naming_input(payload.get("tool_input"))
    if named is not None:
        kept["tool_input"] = named
    for limit in (4000, 1000, 200):
        body = encoded({key: clipped(value, limit) for key, value in kept.items()})
        if len(body) <= MAX_BODY_BYTES:
            return body
    kept = {key: clipped(value, 200) for key, value in kept.items()
            if key == "tool_input" or not isinstance(value, (dict, list))}
    body = encoded(kept)
    # Even so, strings JSON escapes at length (a character beyond the BMP takes twelve bytes) can
    # keep the body too large: the largest members Brimlark can do without go first.
    optional = sorted((key for key in kept if key not in ESSENTIAL_KEYS),
                      key=lambda key: len(encoded(kept[key])), reverse=True)
    for key in optional:
        if len(body) <= MAX_BODY_BYTES:
            return body
        del kept[key]
        body = encoded(kept)
    if len(body) <= MAX_BODY_BYTES:
        return body
    # Only the essential members are left, and they are still too large: shorter still, each
    # under a few hundred bytes, which makes the whole fit.
    # The input's names get a little more room: a path cut to twenty characters rarely reaches
    # the file's name.
    last = {}
    for key, value in kept.items():
        characters, most = (100, 2048) if key == "tool_input" else (20, 256)
        value = clipped(value, characters)
        if len(encoded(value)) <= most:
            last[key] = value
    return encoded(last)


def table_address(data):
    """An address as /proc/net/tcp writes it: each 32-bit word as the machine holds it, in hexadecimal."""
    return "".join("%08X" % int.from_bytes(data[i:i + 4], sys.byteorder) for i in range(0, len(data), 4))


LOOPBACK = bytes((127, 0, 0, 1))
# The addresses a listener for 127.0.0.1 may be bound to, as each table writes them. The tables are
# read as bytes: a text decoder would cost an import.
LOOPBACK_LISTENERS = (
    (b"/proc/net/tcp", (table_address(LOOPBACK).encode(), table_address(bytes(4)).encode())),
    (b"/proc/net/tcp6", (table_address(bytes(10) + b"\xff\xff" + LOOPBACK).encode(),
                         table_address(bytes(16)).encode())),
)
LISTENING = b"0A"


def listener_is_own(port):
    """Whether a socket listens for 127.0.0.1 at the port and every such socket is this user's."""
    uid = str(os.getuid()).encode()
    suffix = b":%04X" % port
    found = False
    for path, addresses in LOOPBACK_LISTENERS:
        try:
            with open(path, "rb") as table:
                next(table, None)
                for line in table:
                    fields = line.split()
                    if len(fields) < 8 or fields[3] != LISTENING or not fields[1].endswith(suffix):
                        continue
                    if fields[1][:-len(suffix)] not in addresses:
                        continue
                    if fields[7] != uid:
                        return False
                    found = True
        except OSError:
            # Without IPv6 there is no second table; without the first, nothing can be told.
            if path.endswith(b"tcp"):
                return False
    return found


def post(body, port):
    head = ("POST /event HTTP/1.1\r\n"
            "Host: 127.0.0.1:%d\r\n"
            "Content-Type: application/json\r\n"
            "Content-Length: %d\r\n"
            "Connection: close\r\n"
            "\r\n" % (port, len(body))).encode("ascii")
    deadline = time.monotonic() + NETWORK_SECONDS
    connection = _socket.socket(_socket.AF_INET, _socket.SOCK_STREAM)
    try:
        connection.settimeout(NETWORK_SECONDS)
        connection.connect(("127.0.0.1", port))
        connection.settimeout(max(deadline - time.monotonic(), 0.001))
        connection.sendall(head + body)
        # Brimlark looks up whose program is at this end before it answers; a closed end has no
        # owner left to find. The first bytes of the answer are enough.
        connection.settimeout(max(deadline - time.monotonic(), 0.001))
        connection.recv(1)
    finally:
        connection.close()


def main():
    source, event, port = parse_options(sys.argv[1:])
    payload = complete(payload_of(read_input()), source, event)
    if not listener_is_own(port):
        return
    post(body_of(payload), port)


if __name__ == "__main__":
    try:
        main()
    except BaseException:
        pass
    os._exit(0)
