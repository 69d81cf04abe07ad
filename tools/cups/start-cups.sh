#!/usr/bin/env bash
# Starts a private CUPS scheduler for tests and the demo: configuration, spool, cache, logs
# and state under DIR, listening on a free port of 127.0.0.1 only, sharing nothing. Printers:
# LABEL, BILL and A4 (the default) print through cups-pdf into DIR/pdf/<PRINTER>/; REFUSE
# refuses every job; FAILING accepts every job and then fails it in its filter; LABELPDF
# takes PDF itself, as a driverless printer does, and keeps the PDF that CUPS's own filters
# made of each job as DIR/pdf/LABELPDF/job_<id>.pdf (no Ghostscript, so it is fast); PAUSED
# is LABELPDF's like, stopped: it takes jobs and keeps them waiting.
# Writes DIR/env, to be sourced: CUPS_SERVER and VELMO_CUPS_PDF_DIR. A start begins with empty
# printer folders: the new scheduler numbers its jobs from 1 again.
# tools/cups/stop-cups.sh DIR stops it.
set -euo pipefail
(($# == 1)) || { echo "usage: $0 DIR" >&2; exit 2; }
if (($(id -u) != 0)); then
  echo "start-cups.sh: needs root: the cups-pdf backend runs only under a scheduler started by root" >&2
  exit 1
fi
[[ $1 != *[[:space:]]* ]] || { echo "start-cups.sh: DIR must not contain blanks: $1" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
printers=(LABEL BILL A4 REFUSE)
"$here/stop-cups.sh" "$dir"
rm -rf "$dir"/{etc,spool,cache,state,log,cups-pdf,serverbin,pdf,env}
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,cups-pdf,serverbin/backend} "${printers[@]/#/$dir/pdf/}" \
  "$dir/pdf/LABELPDF" "$dir/pdf/FAILING" "$dir/pdf/PAUSED"
# Filters run as the scheduler's user "lp", which must reach the spool and the configuration.
chmod 755 "$dir"

# cups-pdf reads the settings of the queue cups-pdf:/NAME from /etc/cups/cups-pdf-NAME.conf.
id=velmo-$(printf %s "$dir" | cksum | cut -d' ' -f1)
for p in "${printers[@]}"; do
  cat > "$dir/cups-pdf/cups-pdf-$id-$p.conf" <<EOF
Out $dir/pdf/$p
AnonDirName $dir/pdf/$p
Spool $dir/spool/cups-pdf
Log $dir/log
Label 1
TitlePref 1
UserUMask 0022
AnonUMask 0022
EOF
done
# Those files are shown to our scheduler alone, at /etc/cups inside a mount namespace of its
# own. Where namespaces are not allowed (an unprivileged container) they are linked into
# /etc/cups under names no other queue uses, and stop-cups.sh removes the links again.
launch=(unshare --mount --propagation private
        sh -c 'mount --bind "$0" /etc/cups && exec "$@"' "$dir/cups-pdf")
if ! unshare --mount --propagation private mount --bind "$dir/cups-pdf" /etc/cups 2>/dev/null; then
  launch=()
  for conf in "$dir"/cups-pdf/*.conf; do
    ln -sfn "$conf" "/etc/cups/${conf##*/}"
    echo "/etc/cups/${conf##*/}" >> "$dir/cups-pdf/links"
  done
fi

# One resolution only, the PPD's default of 300 dpi, so that a client taking the printer's
# resolution finds no other.
sed -e '/^\*Resolution [0-9]*dpi/{/^\*Resolution 300dpi/!d}' /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
  > "$dir/cups-pdf/printer.ppd"

# The scheduler's programs are the system's, with the pdf-folder backend beside its
# backends. CUPS runs only programs that root owns and nobody else may change.
for entry in /usr/lib/cups/*; do
  [[ ${entry##*/} == backend ]] || ln -s "$entry" "$dir/serverbin/${entry##*/}"
done
for backend in /usr/lib/cups/backend/*; do
  ln -s "$backend" "$dir/serverbin/backend/${backend##*/}"
done
install -m 0700 "$here/programs/pdf-folder" "$dir/serverbin/backend/pdf-folder"
install -m 0755 "$here/programs/failing-filter" "$dir/cups-pdf/failing-filter"
# LABELPDF takes what pdftopdf makes; FAILING hands every PDF to the failing filter.
{ cat "$dir/cups-pdf/printer.ppd"; echo '*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"'; } \
  > "$dir/cups-pdf/pdf-printer.ppd"
{ cat "$dir/cups-pdf/printer.ppd"
  echo "*cupsFilter2: \"application/pdf application/vnd.cups-postscript 0 $dir/cups-pdf/failing-filter\""; } \
  > "$dir/cups-pdf/failing-printer.ppd"

cat > "$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
ServerBin $dir/serverbin
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
EOF

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

running() {
  [[ $(lpstat -h "127.0.0.1:$port" -r 2>/dev/null) == "scheduler is running" ]]
}

# A port found free may be taken before cupsd binds it: then try another.
for attempt in 1 2 3; do
  port=$(free_port)
  cat > "$dir/etc/cupsd.conf" <<EOF
LogLevel warn
Listen 127.0.0.1:$port
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Cancel-Job Cancel-My-Jobs Close-Job CUPS-Move-Job CUPS-Get-Document>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices Pause-Printer Resume-Printer Enable-Printer Disable-Printer Hold-New-Jobs Release-Held-New-Jobs Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  "${launch[@]}" cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  for _ in $(seq 200); do
    running && break 2
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.05
  done
  "$here/stop-cups.sh" "$dir"
done
if ! running; then
  echo "start-cups.sh: the private CUPS scheduler did not start; its logs:" >&2
  tail -n 20 "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
fi

# Only root may change the scheduler: it proves itself with the certificate that the scheduler
# keeps in its state folder.
admin() {
  if ! CUPS_SERVER="127.0.0.1:$port" CUPS_STATEDIR="$dir/state" "$@" 2>"$dir/log/admin.err"; then
    cat "$dir/log/admin.err" >&2
    exit 1
  fi
}
for p in "${printers[@]}"; do
  admin lpadmin -p "$p" -E -v "cups-pdf:/$id-$p" -P "$dir/cups-pdf/printer.ppd" -o printer-is-shared=false
done
admin lpadmin -p LABELPDF -E -v "pdf-folder:$dir/pdf/LABELPDF" -P "$dir/cups-pdf/pdf-printer.ppd" \
  -o printer-is-shared=false
admin lpadmin -p PAUSED -E -v "pdf-folder:$dir/pdf/PAUSED" -P "$dir/cups-pdf/pdf-printer.ppd" \
  -o printer-is-shared=false
admin cupsdisable -r "stopped for the tests" PAUSED
# The failing job is aborted; the printer stays ready for the next.
admin lpadmin -p FAILING -E -v "pdf-folder:$dir/pdf/FAILING" -P "$dir/cups-pdf/failing-printer.ppd" \
  -o printer-is-shared=false -o printer-error-policy=abort-job
admin cupsreject -r "refuses every job" REFUSE
admin lpadmin -d A4

printf 'export CUPS_SERVER=%q\nexport VELMO_CUPS_PDF_DIR=%q\n' "127.0.0.1:$port" "$dir/pdf" > "$dir/env"
