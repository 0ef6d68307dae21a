"""Python's re doing what one row of bench_regexp does, for the figure printed beside it.

Usage: regexp_peer.py METHOD PATTERN FLAGS FILL FIRST LAST BYTES
  METHOD   exec, test, search, split, replace (with "y") or match, as the JavaScript methods
  FLAGS    any of g, i, m, or "-" for none; FILL a text repeated to BYTES; FIRST and LAST single
           characters that replace the subject's first and last ("-": none)
Prints the processor seconds of the call (the best of three when it takes under a tenth of a
second, as bench_regexp times its own), or "timeout" when it runs past the time out (the call runs in
a child process, since a running match cannot be interrupted).
"""
import re
import subprocess
import sys
import time

TIMEOUT_SECONDS = 5


def run(method, pattern, flags, fill, first, last, size):
    subject = (fill * (size // len(fill) + 1))[:size]
    if first != "-" and size:
        subject = first + subject[1:]
    if last != "-" and size:
        subject = subject[:-1] + last
    options = (re.I if "i" in flags else 0) | (re.M if "m" in flags else 0)
    compiled = re.compile(pattern, options)
    best = None
    for _ in range(3):
        start = time.process_time()
        if method in ("exec", "test", "search"):
            compiled.search(subject)
        elif method == "split":
            compiled.split(subject)
        elif method == "replace":
            compiled.sub("y", subject, count=0 if "g" in flags else 1)
        elif method == "match":
            if "g" in flags:
                compiled.findall(subject)
            else:
                compiled.search(subject)
        took = time.process_time() - start
        best = took if best is None else min(best, took)
        if took >= 0.1:
            break
    return best


def main():
    if len(sys.argv) == 9 and sys.argv[1] == "--child":
        method, pattern, flags, fill, first, last, size = sys.argv[2:]
        print("%.6f" % run(method, pattern, flags, fill, first, last, int(size)))
        return
    try:
        done = subprocess.run([sys.executable, __file__, "--child"] + sys.argv[1:], capture_output=True, text=True,
                              timeout=TIMEOUT_SECONDS)
        print(done.stdout.strip() or "failed")
    except subprocess.TimeoutExpired:
        print("timeout")


if __name__ == "__main__":
    main()
