#!/usr/bin/env python3
"""Prints what a mail reader sees in a stored message, as JSON: every header
(decoded), the text body, and each attachment's file name and bytes
(base64). usage: read_message.py <message file>"""
import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
out = {"headers": [[k, str(v)] for k, v in msg.items()], "body": None, "attachments": []}
for part in msg.walk():
    if part.is_multipart():
        continue
    name = part.get_filename()
    if name is None and part.get_content_type() == "text/plain" and out["body"] is None:
        out["body"] = part.get_content()
    else:
        data = part.get_payload(decode=True) or b""
        out["attachments"].append({"name": name, "data": base64.b64encode(data).decode()})
print(json.dumps(out))
