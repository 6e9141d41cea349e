"""Whether the builder's limits leave a test the room it needs: a test skips
with the reason only when a limit is below what it needs, and runs otherwise
(a soft limit below the need and a hard one above it is raised for the
test)."""
import resource


def file_size_room(needed):
    """None when this process and its children may write files of `needed`
    bytes (RLIMIT_FSIZE), raising the soft limit to it where the hard one
    allows; else the reason to skip."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    if soft == resource.RLIM_INFINITY or soft >= needed:
        return None
    if hard != resource.RLIM_INFINITY and hard < needed:
        return (f"the file-size limit (ulimit -f) is {hard} bytes, "
                f"below the {needed} bytes of the files the test writes")
    resource.setrlimit(resource.RLIMIT_FSIZE, (needed, hard))
    return None


def file_size_ceiling():
    """The largest file this process may write, or None for no limit."""
    soft = resource.getrlimit(resource.RLIMIT_FSIZE)[0]
    return None if soft == resource.RLIM_INFINITY else soft


def process_limit_text():
    soft = resource.getrlimit(resource.RLIMIT_NPROC)[0]
    return "unlimited" if soft == resource.RLIM_INFINITY else str(soft)
