"""Process handling shared by the measurement scripts."""
import signal
import subprocess


def stop(proc, grace_s=5):
    """Asks a started program to end (SIGTERM), then kills it if it will not."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=grace_s)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
