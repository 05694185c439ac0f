#!/usr/bin/python3
"""An independent CBOR encoder and decoder for the local-network tests.

enc LITERAL      prints the CBOR of a Python literal as hex
stream HEX       decodes one link direction (an indefinite array of commands)
                 and prints its elements as JSON, "BREAK" where it closes
"""
import ast
import io
import json
import sys

import cbor2


def main():
    mode, arg = sys.argv[1], sys.argv[2]
    if mode == "enc":
        print(cbor2.dumps(ast.literal_eval(arg)).hex())
    elif mode == "stream":
        data = bytes.fromhex(arg)
        if not data or data[0] != 0x9F:
            print(json.dumps({"error": "no indefinite array"}))
            return
        items, pos = [], 1
        while pos < len(data):
            if data[pos] == 0xFF:
                items.append("BREAK")
                pos += 1
                continue
            fp = io.BytesIO(data[pos:])
            item = cbor2.CBORDecoder(fp).decode()
            pos += fp.tell()
            if isinstance(item, dict):
                item = {str(k): v for k, v in item.items()}
            items.append(item)
        print(json.dumps(items))


main()
