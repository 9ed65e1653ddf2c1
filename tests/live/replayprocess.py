"""zvt-replay running with live timing, for the live page's tests: started
with the given options, its stdout and stderr lines collected as they come,
and the port it serves on read from what it tells."""

import os
import re
import subprocess
import threading
import time


class ReplayProcess:
    def __init__(self, bin_dir, args, env=None, start_timeout=30):
        self.proc = subprocess.Popen(
            [os.path.join(bin_dir, "zvt-replay")] + args,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8", env=env)
        self.lines = []
        self.err = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._read, args=(self.proc.stderr, self.err), daemon=True).start()
        self.port = None
        deadline = time.time() + start_timeout
        while self.port is None and time.time() < deadline:
            with self.lock:
                for line in self.err:
                    m = re.search(r"live timing on http://127\.0\.0\.1:(\d+)/", line)
                    if m:
                        self.port = int(m.group(1))
            time.sleep(0.05)
        if self.port is None:
            raise SystemExit("zvt-replay did not start live timing: %s" % "".join(self.err))

    def _read(self, stream, into):
        for line in stream:
            with self.lock:
                into.append(line.rstrip("\n"))
