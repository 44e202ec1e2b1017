#!/usr/bin/env python3
"""The console front end of the Windows build under Wine: on a pseudo-terminal (Wine makes it the
program's console) the status lines show, a question is asked and answered, and a password is
asked without echo; with standard handles that are no console, a question gets the unattended
answer, printed as on Linux without a terminal.

    console_terminal_test.py WINE_RUN STATE_DIR DLL_DIR UI_SCRIPT_EXE
"""
import os
import pty
import select
import subprocess
import sys
import time

WINE_RUN, STATE, DLLS, UI_SCRIPT = sys.argv[1:5]
# The console draws the prompt's last blank as a move of the cursor.
PROMPT = "是(Y) / 否(N) [是(Y)]:"
failures = []


def check(ok, what, output):
    if not ok:
        failures.append(f"{what}\n--- output ---\n{output}\n--------------")


def on_terminal(script, steps, env, seconds=60):
    """Runs the script helper on a new pseudo-terminal; each step waits for its text (after the
    previous step's) and types its reply. Returns (output, exit status, steps done)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(env)
        os.execv(WINE_RUN, [WINE_RUN, STATE, DLLS, UI_SCRIPT] + script)
    out = b""
    done, seen = 0, 0
    deadline = time.time() + seconds
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        if done < len(steps):
            want, reply = steps[done]
            at = out.decode("utf-8", "replace").find(want, seen)
            if at >= 0:
                seen = at + len(want)
                time.sleep(0.3)
                os.write(fd, reply.encode())
                done += 1
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    _, status = os.waitpid(pid, 0)
    return out.decode("utf-8", "replace"), os.waitstatus_to_exitcode(status), done


env = {"Z5_UI": "console", "Z5_ANSWER": ""}

# Status lines and a question asked again after an answer it does not know.
out, code, done = on_terminal(
    ["progress", "Z5 PAV setup", "status", "Preparing", "count", "1", "3", "status",
     "Installing A.DLL", "ask", "36", "Replace the file?", "count", "2", "3", "status",
     "Installation finished", "hide"],
    [(PROMPT, "x\r"), (PROMPT, "n\r"), ("Installation finished", "")], env)
check(done == 3, "the question was not asked twice and the run did not finish", out)
check("answer=7" in out, "No was not taken", out)
check("[?] Vorante提示" in out and "Replace the file?" in out, "the question's title and text", out)
check("[1/3] Installing A.DLL" in out, "the status line with its count", out)
check("[2/3] Installation finished" in out, "the last status", out)

# The password: asked without echo.
out, code, done = on_terminal(["password", "Password of DEMO:"],
                              [("Password of DEMO:", "s3c\r"), ("password=", "")], env)
check(done == 2, "the password prompt did not show", out)
check("password=s3c" in out, "the password typed was not read", out)
check("s3c" not in out.split("password=")[0], "the password was echoed", out)

# Standard handles that are no console: the unattended answer, printed with the question.
run = subprocess.run([WINE_RUN, STATE, DLLS, UI_SCRIPT, "ask", "36", "Replace the file?"],
                     env={**os.environ, "Z5_UI": "console", "Z5_ANSWER": "yes"},
                     stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
text = run.stdout.decode("utf-8", "replace")
check(run.returncode == 0 and "-> 是(Y)" in text and "answer=6" in text,
      "no console: the unattended answer", text + run.stderr.decode("utf-8", "replace"))

# Without a display the windows cannot show: gui falls back to the console and says so.
run = subprocess.run([WINE_RUN, STATE, DLLS, UI_SCRIPT, "ask", "36", "Replace the file?"],
                     env={**os.environ, "Z5_UI": "gui", "Z5_ANSWER": "no"},
                     stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
text = run.stdout.decode("utf-8", "replace") + run.stderr.decode("utf-8", "replace")
check("no display can be reached" in text and "answer=7" in text, "gui without a display", text)

for failure in failures:
    print("FAILED:", failure)
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
