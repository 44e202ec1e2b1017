"""A throw-away machine with deployment packages, and the checks that the kill test and the
concurrency test print: damaged files, temporary files left behind, runs refused as not an
administrator, false registration failures, lost install-log keys, registry values and records.

Only the Python standard library is used; the installer and z5machine come from the build
(build/default/bin, or the folder named by Z5_BIN).
"""

import json
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIN = os.environ.get("Z5_BIN", os.path.join(ROOT, "build", "default", "bin"))

TEMP_PREFIX = ".z5tmp-"
MAGIC = "Z5STRESS"
NOT_ADMINISTRATOR = 4
REGISTRATION_FAILED = re.compile("注册 COM\\+ 组件: .* 时出现错误")
STRESS_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Z5STRESS"


def stress_content(package, entry, generation, size):
    """A file that says what it is: a header with its package, entry, generation and length, then
    filler that depends on all of them, so that a cut or a mix of two versions shows."""
    header = f"{MAGIC} {package} {entry} {generation} {size}\n".encode()
    seed = f"{package}/{entry}/{generation}/".encode()
    body = (seed * (size // len(seed) + 2))[: max(0, size - len(header))]
    return header + body


def is_whole_stress_file(data, package, entry):
    """True when `data` is one whole version of the stress file (any generation)."""
    line, _, _ = data.partition(b"\n")
    parts = line.decode(errors="replace").split(" ")
    if len(parts) != 5 or parts[0] != MAGIC or parts[1] != package or parts[2] != entry:
        return False
    try:
        generation, size = int(parts[3]), int(parts[4])
    except ValueError:
        return False
    return data == stress_content(package, entry, generation, size)


class Package:
    """A deployment package folder with the installer linked beside its list, so that %APP% is the
    package folder. `whole(name, data)` says whether an installed copy is a whole version."""

    def __init__(self, folder, pack_name, targets, records, com_files):
        self.folder = folder
        self.pack_name = pack_name
        # Host path of every copied target -> the source file's name.
        self.targets = targets
        # The target names that the run records in the account set.
        self.records = records
        self.com_files = com_files
        self.sources = {}

    def source(self, name):
        with open(os.path.join(self.folder, "FILES", name), "rb") as f:
            return f.read()

    def whole(self, source_name, data):
        return data == self.source(source_name)

    def start(self, env):
        return subprocess.Popen([os.path.join(self.folder, "Z5PAVInstall")], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)


class GeneratedPackage(Package):
    """Plain files, record-only files, component files and one SQL script, each file's content
    written by stress_content; `regenerate` writes a new generation of every file."""

    def whole(self, source_name, data):
        return is_whole_stress_file(data, self.pack_name, source_name)


class StressMachine:
    def __init__(self, keep=False):
        self.work = tempfile.mkdtemp(prefix="z5stress-测试-")
        self.keep = keep
        self.logs_moved = 0
        # Copies of the programs (with their translations), so that a build meanwhile does not
        # pull them away from under the test.
        bin_copy = os.path.join(self.work, "bin")
        for program in ("z5pavinstall", "z5machine"):
            if not os.access(os.path.join(BIN, program), os.X_OK):
                raise SystemExit(f"{BIN}/{program} is missing: build first "
                                 "(cmake --build --preset default)")
        shutil.copytree(BIN, bin_copy, ignore=lambda folder, names: [
            n for n in names if n.startswith("z5_") or n in ("helpers",)])
        self.installer = os.path.join(bin_copy, "z5pavinstall")
        self.z5machine_path = os.path.join(bin_copy, "z5machine")
        self.root = os.path.join(self.work, "machine")
        self.env = dict(os.environ, Z5_MACHINE=self.root, Z5_UI="silent", Z5_ANSWER="yes")
        self.z5machine("init", self.root, "--demo")
        self.drive_c = os.path.join(self.root, "drive_c")
        self.com_numbers = 1  # File1 of Z5Middleware is the demo's component
        self.packages = []

    def close(self):
        if self.keep:
            print(f"machine kept in {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # --- the machine -----------------------------------------------------------------------

    def z5machine(self, *args, check=True):
        done = subprocess.run([self.z5machine_path, *args], env=self.env, capture_output=True)
        if check and done.returncode != 0:
            raise RuntimeError(f"z5machine {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done

    def host(self, windows_path):
        """The host path of a C: path, found without regard to case as the machine does."""
        assert windows_path[:3].upper() == "C:\\"
        path = self.drive_c
        for part in [p for p in windows_path[3:].split("\\") if p]:
            found = part
            if os.path.isdir(path):
                for name in os.listdir(path):
                    if name.upper() == part.upper():
                        found = name
                        break
            path = os.path.join(path, found)
        return path

    def middleware(self):
        return self.host("C:\\Z5\\MIDDLEWARE")

    def add_component_names(self, names):
        """Lists component files in the package Z5Middleware of the middleware's package list."""
        rev = os.path.join(self.middleware(), "VOZIDUVAZI.REV")
        with open(rev, "ab") as f:
            for name in names:
                self.com_numbers += 1
                f.write(f"File{self.com_numbers}={name}\r\n".encode())

    # --- packages --------------------------------------------------------------------------

    def demo_package(self):
        folder = os.path.join(self.work, "demo-package")
        shutil.copytree(os.path.join(ROOT, "examples", "demo-package"), folder)
        os.symlink(self.installer, os.path.join(folder, "Z5PAVInstall"))
        h = self.host
        targets = {
            os.path.join(h("C:\\Z5\\CLIENT"), "DEMOGUIDE.TXT"): "DEMOGUIDE.TXT",
            os.path.join(h("C:\\Z5\\CLIENT"), "DEMOCLIENT.INI"): "DEMOCLIENT.INI",
            os.path.join(h("C:\\Z5\\WEB"), "DEMO.HTM"): "DEMO.HTM",
            os.path.join(h("C:\\Z5\\PAV"), "DEMOPAV.INI"): "DEMOPAV.INI",
            os.path.join(self.middleware(), "DEMO_ORDERS.SQL"): "DEMO_ORDERS.SQL",
            os.path.join(self.middleware(), "Z5DEMOSVR.DLL"): "Z5DEMOSVR.DLL",
        }
        package = Package(folder, "DemoPack", targets,
                          {"Z5DEMOSVR.DLL", "DEMOREPORT.RPT", "DEMOCTL.OCX"}, ["Z5DEMOSVR.DLL"])
        self.packages.append(package)
        return package

    def generated_package(self, name, files=300, batches=402, components=4, records=30,
                          largest=256 * 1024):
        """A package of `files` entries: one SQL script of `batches` batches, `components`
        component files, `records` record-only files, the rest plain files of up to `largest`
        bytes, copied below C:\\Z5\\MIDDLEWARE\\STRESS\\<name>."""
        folder = os.path.join(self.work, name)
        os.makedirs(os.path.join(folder, "FILES"))
        os.symlink(self.installer, os.path.join(folder, "Z5PAVInstall"))
        target_folder = os.path.join(self.middleware(), "STRESS", name.upper())
        os.makedirs(target_folder, exist_ok=True)
        entries = []  # (section, source name, setup keys)
        sql = f"{name.upper()}.SQL"
        entries.append((f"S{len(entries) + 1}", sql,
                        "SetupType=SQLFILE\r\nTargetPath=%VXMIDDLEWARE%\\STRESS\\" + name.upper()
                        + "\\\r\nOverWrite=1\r\n"))
        com = [f"{name.upper()}C{i}.DLL" for i in range(components)]
        for dll in com:
            entries.append((f"S{len(entries) + 1}", dll,
                            "SetupType=FILE\r\nTargetPath=%VXMIDDLEWARE%\\\r\nOverWrite=1\r\n"
                            "RegistedCOM=TRUE\r\n"))
        record_names = [f"R{i}.RPT" for i in range(records)]
        for rec in record_names:
            entries.append((f"S{len(entries) + 1}", rec,
                            "SetupType=FILE\r\nTargetPath=%APP%\\\r\nRegistedVBR=TRUE\r\n"))
        while len(entries) < files:
            plain = f"F{len(entries)}.DAT"
            entries.append((f"S{len(entries) + 1}", plain,
                            "SetupType=FILE\r\nTargetPath=%VXMIDDLEWARE%\\STRESS\\" + name.upper()
                            + "\\\r\nOverWrite=1\r\n"))
        lines = ["[Common]", "Version=QRA_5.0", f"PackName={name}", "[Files]"]
        lines += [f"File {i + 1}={section}" for i, (section, _, _) in enumerate(entries)]
        text = "\r\n".join(lines) + "\r\n"
        for section, source, keys in entries:
            text += f"[{section}]\r\nSourcePath=%APP%\\FILES\\\r\nSourceName={source}\r\n{keys}"
        with open(os.path.join(folder, "Z5PAVINSTALL.LST"), "wb") as f:
            f.write(text.encode())
        self.add_component_names(com)

        targets = {os.path.join(target_folder, sql): sql}
        for dll in com:
            targets[os.path.join(self.middleware(), dll)] = dll
        for _, source, keys in entries:
            if "STRESS" in keys and source != sql:
                targets[os.path.join(target_folder, source)] = source
        package = GeneratedPackage(folder, name, targets, set(com) | set(record_names), com)
        package.sql = sql
        package.batches = batches
        package.largest = largest
        package.plain = [s for _, s, _ in entries]
        package.generation = 0
        self.regenerate(package)
        self.packages.append(package)
        return package

    def regenerate(self, package):
        """Writes a new generation of the package's files (the SQL script stays valid)."""
        package.generation += 1
        g = package.generation
        files = os.path.join(package.folder, "FILES")
        for i, source in enumerate(package.plain):
            if source == package.sql:
                continue
            size = 64 + (i * 7919 + g * 104729) % package.largest
            with open(os.path.join(files, source), "wb") as f:
                f.write(stress_content(package.pack_name, source, g, size))
        table = "stress_" + re.sub(r"[^a-z0-9]", "_", package.pack_name.lower())
        batches = [f"CREATE TABLE IF NOT EXISTS {table} (k INTEGER PRIMARY KEY, v TEXT NOT NULL)",
                   f"DELETE FROM {table}"]
        batches += [f"INSERT INTO {table} (k, v) VALUES ({k}, 'generation {g} row {k}')"
                    for k in range(package.batches - 2)]
        script = ("\r\nGO\r\n".join(batches) + "\r\nGO\r\n").encode()
        # The script is a stress file too: its header line is a comment.
        header = f"-- {MAGIC} {package.pack_name} {package.sql} {g}\r\n".encode()
        with open(os.path.join(files, package.sql), "wb") as f:
            f.write(header + script)
        package.sql_content = header + script

    # --- what the checks read --------------------------------------------------------------

    def log_path(self):
        return os.path.join(self.host("C:\\Windows"), "Z5PAVINSTALL.LOG")

    def move_log_aside(self):
        """Starts a new install log once the sections so far are checked: the log of a long
        test would otherwise grow to hundreds of megabytes, which every run reads."""
        if os.path.exists(self.log_path()):
            self.logs_moved += 1
            os.makedirs(os.path.join(self.work, "logs"), exist_ok=True)
            os.rename(self.log_path(), os.path.join(self.work, "logs", f"{self.logs_moved}.LOG"))

    def log_sections(self):
        """The install log as [(section, [(key, value)])], in file order."""
        try:
            with open(self.log_path(), "rb") as f:
                text = f.read().decode("gbk", errors="replace")
        except FileNotFoundError:
            return []
        sections = []
        for line in text.split("\r\n"):
            if line.startswith("[") and line.endswith("]"):
                sections.append((line[1:-1], []))
            elif "=" in line and sections:
                key, _, value = line.partition("=")
                sections[-1][1].append((key, value))
        return sections

    def account_set(self):
        return sqlite3.connect(self.host("C:\\Z5\\ACCT\\DEMO.DB"), timeout=30)

    def temp_files(self):
        """Every temporary file left in the machine and the package folders."""
        found = []
        for top in [self.root] + [p.folder for p in self.packages]:
            for folder, _, names in os.walk(top):
                found += [os.path.join(folder, n) for n in names if n.startswith(TEMP_PREFIX)]
        return found

    # --- checks ----------------------------------------------------------------------------

    def damaged_files(self):
        """Installed targets and files that runs rewrite, each a whole version or absent."""
        damaged = []
        for package in self.packages:
            kb = os.path.join(self.middleware(), "Z5PAV", package.pack_name)
            for target, source in package.targets.items():
                self._check_copy(package, target, source, damaged)
            if os.path.isdir(kb):
                for name in os.listdir(kb):
                    if name.startswith(TEMP_PREFIX) or name == "Z5PAVINSTALL.LST":
                        continue
                    source = self._source_name(package, name)
                    if source:
                        self._check_copy(package, os.path.join(kb, name), source, damaged)
            lst = os.path.join(kb, "Z5PAVINSTALL.LST")
            if os.path.exists(lst):
                with open(lst, "rb") as f:
                    if f.read() != open(os.path.join(package.folder, "Z5PAVINSTALL.LST"),
                                         "rb").read():
                        damaged.append(lst)
        for profile in [self.log_path(), os.path.join(self.middleware(), "PAVInsCOM.ini")]:
            if not self._whole_profile(profile):
                damaged.append(profile)
        catalog = os.path.join(self.root, "catalog", "catalog.json")
        try:
            with open(catalog, encoding="utf-8") as f:
                json.load(f)
        except (ValueError, OSError):
            damaged.append(catalog)
        if self.z5machine("reg", "query", "HKEY_LOCAL_MACHINE\\SOFTWARE", check=False).returncode:
            damaged.append(os.path.join(self.root, "registry", "HKLM.reg"))
        try:
            with self.account_set() as db:
                if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                    damaged.append("account set")
        except sqlite3.Error:
            damaged.append("account set")
        return damaged

    @staticmethod
    def _source_name(package, name):
        # The names in FILES stay the same from one generation to the next: listed once.
        if getattr(package, "source_names", None) is None:
            package.source_names = {n.upper(): n
                                    for n in os.listdir(os.path.join(package.folder, "FILES"))}
        return package.source_names.get(name.upper())

    def _check_copy(self, package, path, source, damaged):
        try:
            with open(path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return
        if isinstance(package, GeneratedPackage) and source == package.sql:
            ok = data.startswith(f"-- {MAGIC} {package.pack_name} {package.sql} ".encode()) and \
                data.endswith(b"\r\nGO\r\n") and data.count(b"\r\nGO\r\n") == package.batches
        else:
            ok = package.whole(source, data)
        if not ok:
            damaged.append(path)

    # The lines without "=": a profile file's headers and blank lines, or what is left of a cut.
    _NO_KEY_LINE = re.compile(rb"^[^=\n]*$", re.MULTILINE)

    @staticmethod
    def _whole_profile(path):
        """A profile file that ends with a whole line, every line a section, a key or blank."""
        try:
            with open(path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return True
        if data and not data.endswith(b"\n"):
            return False
        for match in StressMachine._NO_KEY_LINE.finditer(data):
            line = match.group().rstrip(b"\r")
            if line and not (line.startswith(b"[") and line.endswith(b"]")):
                return False
        return True

    def listed_without_files(self):
        """Packages that readers list (not pending) while some of their recorded files are
        missing: (package name, missing names)."""
        problems = []
        with self.account_set() as db:
            tables = {r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")}
            if "z5pav_packages" not in tables:
                return problems
            pending = "z5pav_packages_pending" in tables
            query = "SELECT id, name FROM z5pav_packages"
            if pending:
                query += " WHERE id NOT IN (SELECT package_id FROM z5pav_packages_pending)"
            for pid, name in db.execute(query).fetchall():
                package = next((p for p in self.packages if p.pack_name == name), None)
                if not package:
                    continue
                have = {r[0] for r in db.execute(
                    "SELECT file_name FROM z5pav_files WHERE package_id = ?", (pid,))}
                missing = {n.upper() for n in package.records} - have
                if missing:
                    problems.append((name, sorted(missing)))
        return problems

    def lost_records(self, packages):
        """After complete runs: each package listed, with every recorded file and its content."""
        lost = []
        with self.account_set() as db:
            for package in packages:
                row = db.execute("SELECT id FROM z5pav_packages WHERE name = ?",
                                 (package.pack_name,)).fetchone()
                if not row:
                    lost.append(f"{package.pack_name}: no package record")
                    continue
                has_pending = db.execute("SELECT count(*) FROM sqlite_master "
                                         "WHERE name = 'z5pav_packages_pending'").fetchone()[0]
                if has_pending and db.execute(
                        "SELECT 1 FROM z5pav_packages_pending WHERE package_id = ?",
                        row).fetchone():
                    lost.append(f"{package.pack_name}: still pending after a complete run")
                have = {r[0]: r[1] for r in db.execute(
                    "SELECT file_name, content FROM z5pav_files WHERE package_id = ?", row)}
                for name in sorted(package.records):
                    content = have.get(name.upper())
                    if content is None:
                        lost.append(f"{package.pack_name}: {name} not recorded")
                    elif not package.whole(name, bytes(content)):
                        lost.append(f"{package.pack_name}: {name} recorded with other content")
        return lost

    def lost_log_keys(self, sections, runs):
        """Sections of finished runs that miss a header key, a step number or "End Time", and
        runs that have no section of their own."""
        lost = []
        if len(sections) != runs:
            lost.append(f"{runs} runs wrote {len(sections)} sections")
        for name, lines in sections:
            keys = [k for k, _ in lines]
            for key in ("Satrt Time", "IsSystemAdminstrator", "Command Line", "End Time"):
                if key not in keys:
                    lost.append(f"[{name}] has no {key}")
            steps = [int(k[5:]) for k in keys if k.startswith("Step ") and k[5:].isdigit()]
            if steps != list(range(1, len(steps) + 1)):
                lost.append(f"[{name}] steps are not 1..{len(steps)} in order")
            if len(set(keys)) != len(keys):
                lost.append(f"[{name}] holds a key twice")
        return lost

    def registration_failures(self, sections):
        return [f"[{name}] {value}" for name, lines in sections for _, value in lines
                if REGISTRATION_FAILED.search(value)]

    def catalog_problems(self):
        """Component files of the packages that are not registered exactly once."""
        with open(os.path.join(self.root, "catalog", "catalog.json"), encoding="utf-8") as f:
            catalog = json.load(f)
        dlls = [c["dll"].upper() for p in catalog["packages"] if p["name"] == "Z5Middleware"
                for c in p["components"]]
        problems = []
        for package in self.packages:
            for name in package.com_files:
                count = sum(1 for d in dlls if d.endswith("\\" + name.upper()))
                if count != 1:
                    problems.append(f"{name} registered {count} times")
        return problems

    def registry_value_names(self, key):
        done = self.z5machine("reg", "query", key, check=False)
        return set(re.findall(r"^\s+(\S+)\s+REG_", done.stdout.decode(errors="replace"),
                              re.MULTILINE))

    def admin_value_left(self):
        done = self.z5machine("reg", "query",
                              "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services", "Z5",
                              check=False)
        return done.returncode == 0


def tally(figures, examples, key, problems, where):
    """Counts `problems` under `key` and keeps them, prefixed with `where`, as examples."""
    figures[key] += len(problems)
    examples += [f"{where}: {p}" for p in problems]


def show(figures, indent="    "):
    print(indent + ", ".join(f"{k} {v}" for k, v in figures.items()), flush=True)


def report(title, figures, examples, must_be_zero):
    print(f"{title} figures:")
    width = max(len(k) for k in figures)
    for key, value in figures.items():
        print(f"  {key:<{width}}  {value}")
    for line in examples[:40]:
        print(f"  ! {line}")
    failed = [k for k in must_be_zero if figures[k]]
    print(f"{title}: {'FAILED: ' + ', '.join(failed) if failed else 'passed'}")
    return 1 if failed else 0



def run_to_end(machine, package, timeout=600):
    """Runs the package's installation to its end; the exit status and the seconds it took."""
    start = time.monotonic()
    process = package.start(machine.env)
    status = process.wait(timeout=timeout)
    return status, time.monotonic() - start
