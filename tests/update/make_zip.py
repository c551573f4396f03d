# Writes a zip archive for the update tests. Usage: make_zip.py OUT ENTRY...
# where ENTRY is "name=content" for a file, "name/" for a folder or
# "name@target" for a symbolic link.
import stat, sys, zipfile

with zipfile.ZipFile(sys.argv[1], "w") as z:
    for entry in sys.argv[2:]:
        if "@" in entry:
            name, target = entry.split("@", 1)
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, target)
        elif entry.endswith("/"):
            info = zipfile.ZipInfo(entry)
            info.create_system = 3
            info.external_attr = (stat.S_IFDIR | 0o755) << 16
            z.writestr(info, b"")
        else:
            name, content = entry.split("=", 1)
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | 0o755) << 16
            z.writestr(info, content)
