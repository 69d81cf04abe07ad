"""The private CUPS of tools/cups: printers, where their PDFs land, stopping and starting again.
Needs root, as the scripts do. Run: python3 -m unittest discover -s tools/cups/tests"""

import glob
import os
import re
import shlex
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
START = os.path.join(HERE, "..", "start-cups.sh")
STOP = os.path.join(HERE, "..", "stop-cups.sh")
JOB_SECONDS = 60


def run(arguments, env=None, check=True):
    return subprocess.run(arguments, env=env, check=check, capture_output=True, text=True)


class PrivateCupsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velmo-cups-test.")
        cls.dir = cls.folder.name
        result = run([START, cls.dir], check=False)
        if result.returncode != 0:
            cls.folder.cleanup()
            raise AssertionError("tools/cups/start-cups.sh failed: " + result.stderr)
        cls.env = dict(os.environ)
        with open(os.path.join(cls.dir, "env"), encoding="utf-8") as stream:
            for name, value in re.findall(r"^export (\w+)=(.*)$", stream.read(), re.M):
                cls.env[name] = shlex.split(value)[0]
        cls.sample = os.path.join(cls.dir, "sample.pdf")
        run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + cls.sample,
             "-dDEVICEWIDTHPOINTS=200", "-dDEVICEHEIGHTPOINTS=200",
             "-c", "/Helvetica findfont 12 scalefont setfont 20 100 moveto (Velmo sample) show showpage"])

    @classmethod
    def tearDownClass(cls):
        run([STOP, cls.dir], check=False)
        cls.folder.cleanup()

    def lp(self, *options):
        return run(["lp"] + list(options) + [self.sample], env=self.env, check=False)

    def wait_for_job(self, request):
        """Whether the job of an lp answer ("request id is LABEL-3 ...") completed in time; its
        PDF is being written until then."""
        job = re.search(r"request id is (\S+)", request.stdout).group(1)
        deadline = time.monotonic() + JOB_SECONDS
        while time.monotonic() < deadline:
            if job in run(["lpstat", "-W", "completed", "-o"], env=self.env).stdout.split():
                return True
            time.sleep(0.1)
        return False

    def pdfs(self, printer):
        return glob.glob(os.path.join(self.env["VELMO_CUPS_PDF_DIR"], printer, "*.pdf"))

    def page_size(self, path):
        info = run(["pdfinfo", path]).stdout
        return re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info).groups()

    def test_environment_names_a_loopback_scheduler_and_the_pdf_folder(self):
        self.assertRegex(self.env["CUPS_SERVER"], r"^127\.0\.0\.1:\d+$")
        self.assertEqual(self.env["VELMO_CUPS_PDF_DIR"], os.path.join(self.dir, "pdf"))
        self.assertEqual(run(["lpstat", "-d"], env=self.env).stdout.strip(), "system default destination: A4")
        accepting = run(["lpstat", "-a"], env=self.env).stdout
        for printer in ("A4", "BILL", "LABEL", "LABELPDF", "FAILING", "PAUSED"):
            self.assertRegex(accepting, r"(?m)^%s accepting requests" % printer)
        self.assertRegex(accepting, r"(?m)^REFUSE not accepting requests")
        self.assertRegex(run(["lpstat", "-p", "PAUSED"], env=self.env).stdout, r"(?m)^printer PAUSED disabled")

    def test_each_printer_writes_its_pdfs_into_its_own_folder(self):
        # Media sizes CUPS turns into whole points; for others only PageSize keeps them exact.
        cases = [
            ("LABEL", ["-d", "LABEL", "-o", "media=Custom.360x450"], ("360", "450")),
            ("LABEL", ["-d", "LABEL", "-o", "media=Custom.300x450", "-o", "PageSize=Custom.300x450"], ("300", "450")),
            ("BILL", ["-d", "BILL", "-o", "media=Custom.594x288"], ("594", "288")),
            ("A4", [], ("595", "842")),
            ("LABELPDF", ["-d", "LABELPDF", "-o", "media=Custom.300x450", "-o", "PageSize=Custom.300x450",
                          "-o", "fit-to-page"], ("300", "450")),
        ]
        for printer, options, size in cases:
            with self.subTest(printer=printer, options=options):
                before = set(self.pdfs(printer))
                request = self.lp(*options)
                self.assertEqual(request.returncode, 0, request.stderr)
                self.assertTrue(self.wait_for_job(request), "the job did not complete")
                (newest,) = set(self.pdfs(printer)) - before
                self.assertEqual(self.page_size(newest), size)
                self.assertIn("Velmo sample", run(["pdftotext", newest, "-"]).stdout)

    def test_failing_takes_the_job_and_fails_it_in_its_filter(self):
        request = self.lp("-d", "FAILING")
        self.assertEqual(request.returncode, 0, request.stderr)
        job = re.search(r"request id is (\S+)", request.stdout).group(1)
        # The filter's failure stops the job, which would wait for the printer to be started
        # again; nothing is printed.
        deadline = time.monotonic() + JOB_SECONDS
        listed = ""
        while time.monotonic() < deadline and "job-completed-with-errors" not in listed:
            listed = run(["lpstat", "-l", "-o", "FAILING"], env=self.env).stdout
            time.sleep(0.1)
        self.assertIn(job, listed)
        self.assertIn("this printer's filter fails every job", listed)
        self.assertEqual(self.pdfs("FAILING"), [])
        run(["cancel", job], env=self.env)

    def test_refuse_refuses_jobs(self):
        result = self.lp("-d", "REFUSE")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not accepting jobs", result.stderr)


class StartAndStopTest(unittest.TestCase):
    def test_stop_keeps_the_pdfs_and_a_new_start_begins_with_none(self):
        with tempfile.TemporaryDirectory(prefix="velmo-cups-test.") as folder:
            run([START, folder])
            with open(os.path.join(folder, "cupsd.pid"), encoding="ascii") as stream:
                pid = stream.read().strip()
            label = os.path.join(folder, "pdf", "LABEL")
            open(os.path.join(label, "job_1.pdf"), "wb").close()
            run([STOP, folder])
            self.assertFalse(self.runs(pid), "the scheduler still runs")
            self.assertEqual(os.listdir(label), ["job_1.pdf"])
            self.assertFalse(os.path.exists(os.path.join(folder, "env")))
            self.assertEqual([link for link in glob.glob("/etc/cups/cups-pdf-*")
                              if os.path.realpath(link).startswith(folder + os.sep)], [])
            # The new scheduler numbers its jobs from 1 again: an old job_1.pdf would pass
            # for its first job's.
            run([START, folder])
            with open(os.path.join(folder, "cupsd.pid"), encoding="ascii") as stream:
                pid = stream.read().strip()
            self.assertTrue(self.runs(pid), "the new scheduler does not run")
            self.assertEqual(os.listdir(label), [])
            run([STOP, folder])
            self.assertFalse(self.runs(pid), "the new scheduler still runs")

    def runs(self, pid):
        """Whether the process runs: one that has ended but is not reaped yet has no command line."""
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as stream:
                return stream.read() != b""
        except FileNotFoundError:
            return False


if __name__ == "__main__":
    unittest.main()
