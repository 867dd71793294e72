"""What the tools that play the game through the runner share: the groups of
a board as a dump shows it, and a process's memory as the kernel reports it.
"""


def groups(board):
    """Every group of a dumped board (rows from the bottom, 0 an empty cell) as
    its cells (column, row), largest first; groups of one star included."""
    seen, found = set(), []
    for r in range(10):
        for c in range(10):
            code = board[r][c]
            if code == 0 or (c, r) in seen:
                continue
            stack, members = [(c, r)], []
            seen.add((c, r))
            while stack:
                x, y = stack.pop()
                members.append((x, y))
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < 10 and 0 <= ny < 10 and (nx, ny) not in seen and board[ny][nx] == code:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            found.append(members)
    return sorted(found, key=len, reverse=True)


def memory(pid, keys=("VmRSS", "RssAnon", "RssFile", "RssShmem")):
    """The named lines of /proc/PID/status, in MiB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in keys:
                values[key] = int(rest.split()[0]) / 1024
    return values
