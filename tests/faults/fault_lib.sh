# What both fault-injection families share: whether strace can tamper with a child here, a
# table of the system calls of a clean run, and the rows picked from it. Sourced, not run.
#
# A row names a call by its name and a selector, and strace's when=N counts the calls of that
# name from 1; the numbers are read from a trace of the clean run, so a row covers every call
# it means however many calls the run makes.

# strace runs a child and fakes one of its calls (a container may forbid ptrace).
strace_injects() {
  strace -f -o /dev/null -e inject=getppid:retval=1:when=1 true 2>/dev/null
}

# call_table TRACE: one line per call of the trace "strace -f -o TRACE" wrote:
#   NAME ORDINAL RESULT OFFSET TAGS
# ORDINAL counts the calls of NAME from 1, as when= does; OFFSET is the number of bytes written to
# standard output before the call; TAGS (comma-separated, at least "any") say what the call is:
#   fdN          its first argument is descriptor N
#   data         the open, a read or the close of the data file (a name ending in .dat)
#   query        the write of the cursor query ESC [ 6 n
#   answer       the read that took the terminal's answer to it
#   answer_wait  the first poll after the query
#   key          a read of one byte from standard input: a key
#   end_key      the first read of standard input after its waiting input was dropped (TCFLSH)
#   isatty0/1    the first terminal test (TCGETS) of standard input / output
#   winsize      the terminal size query (TIOCGWINSZ)
#   mode_save    the first TCGETS of standard input after the size query: the mode kept for the end
#   raw_check    the last TCGETS of standard input before the cursor query
#   raw_switch   the first TCSETS
call_table() {
  awk '
    BEGIN { written = 0 }
    { sub(/^[0-9]+ +/, "") }
    !match($0, /^[a-z_0-9]+\(/) { next }
    {
      name = substr($0, 1, RLENGTH - 1)
      ordinal = ++count[name]
      fd = substr($0, RLENGTH + 1); sub(/[,)].*/, "", fd)
      result = $0; sub(/.*\) += /, "", result); sub(/ .*/, "", result)
      tags = "any"
      if (fd ~ /^[0-9]+$/) tags = tags ",fd" fd
      if (name == "openat" && $0 ~ /\.dat"/) { data_fd = result; tags = tags ",data" }
      else if ((name == "read" || name == "close") && data_fd != "" && fd == data_fd) {
        tags = tags ",data"
        if (name == "close") data_fd = ""
      }
      if (name == "write" && $0 ~ /\\33\[6n/) {
        tags = tags ",query"; after_query = 1
        if (last_tcgets != "") line[last_tcgets] = line[last_tcgets] ",raw_check"
      }
      if (name == "read" && fd == "0" && $0 ~ /^read\(0, "\\33\[[0-9;]*R"/) tags = tags ",answer"
      if (name == "poll" && after_query) { tags = tags ",answer_wait"; after_query = 0 }
      if (name == "read" && fd == "0" && $0 ~ /, 1\) += /) {
        tags = tags ",key"
        if (flushed) { tags = tags ",end_key"; flushed = 0 }
      }
      if (name == "ioctl" && $0 ~ /TCFLSH/) flushed = 1
      if (name == "ioctl" && $0 ~ /TCGETS/) {
        if (fd == "0" && !isatty0++) tags = tags ",isatty0"
        else if (fd == "1" && !isatty1++) tags = tags ",isatty1"
        else if (fd == "0" && winsize_seen && !mode_save++) tags = tags ",mode_save"
        if (fd == "0") last_tcgets = n + 1
      }
      if (name == "ioctl" && $0 ~ /TIOCGWINSZ/) { tags = tags ",winsize"; winsize_seen = 1 }
      if (name == "ioctl" && $0 ~ /TCSETS/ && !raw_switch++) tags = tags ",raw_switch"
      line[++n] = name " " ordinal " " result " " written " " tags
      if (name == "write" && fd == "1" && result > 0) written += result
    }
    END { for (i = 1; i <= n; i++) print line[i] }
  ' "$1"
}

# pick_calls TABLE NAME SELECTOR: the lines of TABLE for the calls of NAME that SELECTOR picks:
# a tag, or a tag and #K for the K-th of them only.
pick_calls() {
  local table=$1 name=$2 tag=${3%%#*} nth=""
  [[ $3 == *"#"* ]] && nth=${3##*#}
  awk -v name="$name" -v tag="$tag" -v nth="$nth" '
    $1 == name && index("," $5 ",", "," tag ",") && (nth == "" || ++k == nth)
  ' "$table"
}

# read_verdicts FILE...: shows the verdict each row wrote to its FILE and adds to $failures one
# for every FAIL and for every row that wrote none.
read_verdicts() {
  local file
  for file in "$@"; do
    if [[ -s $file ]]; then
      cat "$file"
      grep -q '^FAIL' "$file" && failures=$((failures + 1))
    else
      echo "FAIL $file: no verdict"
      failures=$((failures + 1))
    fi
  done
}
