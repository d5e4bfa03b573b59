#!/bin/sh
# Example notification program for Tolvane. Tolvane starts it without a shell when a run
# finishes, fails or is stopped, with the arguments of its configuration line:
#
#   NOTIFY_COMMAND /usr/share/tolvane/notify-example.sh {outcome} {line} {sample} {file} {message}
#
# (installed as share/tolvane/notify-example.sh under the installation prefix).
#
# It mails the operator when `mail` is installed, else appends to a file. The values come
# from the schedule (sample id, file name, a message of the node): use them only as quoted
# data, never in eval, `sh -c` or an unquoted expansion.
#
# A chat message instead of a mail (the webhook address is a secret: keep it in a file only
# the beamline account can read, not in the configuration line):
#   curl -fsS --max-time 20 --data-urlencode "text=$subject: $message" \
#        "$(cat "$HOME/.config/tolvane/webhook")"
#
# Exit with a non-zero status on failure: Tolvane then writes it, with the last output, to its
# log. Tolvane kills the program after NOTIFY_TIMEOUT seconds (120 by default).
set -u

outcome=${1:-}
line=${2:-}
sample=${3:-}
file=${4:-}
message=${5:-}

to=${TOLVANE_NOTIFY_TO:-xafs-operator@localhost}
subject="Tolvane: run $outcome (line $line)"
body=$(printf 'Outcome: %s\nLine: %s\nSample: %s\nData file: %s\nMessage: %s\n' \
    "$outcome" "$line" "$sample" "$file" "$message")

if command -v mail >/dev/null 2>&1; then
    printf '%s\n' "$body" | mail -s "$subject" "$to"
else
    log=${TOLVANE_NOTIFY_LOG:-$HOME/tolvane-notify.log}
    printf '%s %s\n%s\n\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$subject" "$body" >> "$log"
fi
