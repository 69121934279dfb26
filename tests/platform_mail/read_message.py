#!/usr/bin/env python3
"""Prints what a mail reader sees in a stored message, as JSON: every header
(decoded), the text body, the HTML body, each named file's name and bytes
(base64), and the message's part tree, one entry per part in reading order:
nesting depth, content type, charset, disposition, file name and content ID.
usage: read_message.py <message file>"""
import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
out = {"headers": [[k, str(v)] for k, v in msg.items()], "body": None, "html": None,
       "attachments": [], "parts": []}


def walk(part, depth):
    cid = part.get("Content-ID")
    out["parts"].append({
        "depth": depth,
        "type": part.get_content_type(),
        "charset": part.get_param("charset") or "",
        "disposition": part.get_content_disposition() or "",
        "filename": part.get_filename() or "",
        "cid": str(cid).strip("<>") if cid else "",
    })
    if part.is_multipart():
        for sub in part.iter_parts():
            walk(sub, depth + 1)
        return
    name = part.get_filename()
    if name is None and part.get_content_type() == "text/plain" and out["body"] is None:
        out["body"] = part.get_content()
    elif name is None and part.get_content_type() == "text/html" and out["html"] is None:
        out["html"] = part.get_content()
    else:
        data = part.get_payload(decode=True) or b""
        out["attachments"].append({"name": name, "data": base64.b64encode(data).decode()})


walk(msg, 0)
print(json.dumps(out))
