"""Builds the tallix wheel with CMake, for `pip install .` (PEP 517), and
the editable one for `pip install -e .` (PEP 660).

The compiled module is built for the interpreter that runs this backend (the
one pip belongs to), so the package installs where `python3` is. Only the
standard library is used, so `--no-build-isolation` needs no package index.

config_settings (pip: --config-settings KEY=VALUE):
  build-dir   where CMake builds (kept, so that a second build is quicker);
              default: a temporary folder, removed afterwards; for an
              editable install, which imports the module from there,
              build/python-editable in the checkout.
CMAKE_BUILD_PARALLEL_LEVEL limits the parallel compilations, as for CMake.
"""

import base64
import hashlib
import io
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

_ROOT = pathlib.Path(__file__).resolve().parents[2]
_NAME = "tallix"
_SUMMARY = "Expression calculator with bit-exact 6-byte Real arithmetic"


def _version():
    """The project's version, as CMakeLists.txt gives it."""
    text = (_ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*Tallix\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt gives no project VERSION")
    return found.group(1)


def _metadata():
    """METADATA: the fields, then python/README.md as the description."""
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {_NAME}\n"
        f"Version: {_version()}\n"
        f"Summary: {_SUMMARY}\n"
        "License: MIT\n"
        "Classifier: License :: OSI Approved :: MIT License\n"
        "Classifier: Programming Language :: C++\n"
        "Classifier: Programming Language :: Python :: Implementation :: CPython\n"
        "Classifier: Topic :: Scientific/Engineering :: Mathematics\n"
        "Classifier: Typing :: Typed\n"
        "Requires-Python: >=3.8\n"
        "Description-Content-Type: text/markdown\n"
        "\n" + (_ROOT / "python" / "README.md").read_text()
    )


def _tag():
    """The wheel's tag: this interpreter, its ABI and its platform."""
    if sys.implementation.name != "cpython":
        raise RuntimeError("the module is built for CPython only")
    version = f"{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"cp{version}-cp{version}-{platform}"


def _dist_info():
    return f"{_NAME}-{_version()}.dist-info"


def _wheel_file():
    return (
        "Wheel-Version: 1.0\n"
        "Generator: tallix_build\n"
        "Root-Is-Purelib: false\n"
        f"Tag: {_tag()}\n"
    )


def _run(command):
    print("+", " ".join(str(c) for c in command), flush=True)
    subprocess.run([str(c) for c in command], check=True)


def _build_package(build_dir):
    """Configures and builds the module alone; returns the package folder."""
    configure = [
        "cmake", "-S", _ROOT, "-B", build_dir,
        "-DCMAKE_BUILD_TYPE=Release",
        f"-DPython3_EXECUTABLE={sys.executable}",
        "-DTALLIX_BUILD_PYTHON=ON",
        "-DTALLIX_BUILD_TESTS=OFF",
        "-DTALLIX_BUILD_BENCHMARKS=OFF",
        "-DTALLIX_BUILD_DEMO=OFF",
        "-DTALLIX_BUILD_CLI=OFF",
        "-DTALLIX_INSTALL=OFF",
    ]
    if shutil.which("ninja") and not (pathlib.Path(build_dir) / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    _run(configure)
    _run(["cmake", "--build", build_dir, "--target", "tallix_python"])
    return pathlib.Path(build_dir) / "python" / "site" / _NAME


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _package_files(package):
    """The package's files: those of python/tallix and the module built for
    this interpreter (a kept build-dir may also hold one for another)."""
    module = "_tallix" + sysconfig.get_config_var("EXT_SUFFIX")
    names = sorted(p.name for p in (_ROOT / "python" / _NAME).iterdir() if p.is_file())
    names.append(module)
    missing = [n for n in names if not (package / n).is_file()]
    if missing:
        raise RuntimeError(f"the build made no {', '.join(missing)} in {package}")
    return {f"{_NAME}/{n}": (package / n).read_bytes() for n in names}


def _zip_entry(name):
    """A regular file, readable by all, dated SOURCE_DATE_EPOCH when set, so
    that the same sources give the same wheel."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    when = time.gmtime(max(int(epoch), 315532800)) if epoch else time.localtime()
    entry = zipfile.ZipInfo(name, date_time=when[:6])
    entry.external_attr = (stat.S_IFREG | 0o644) << 16
    entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def _editable_site(build_dir):
    """Builds the module in build_dir and makes build_dir/editable/tallix a
    folder of links: to the files of python/tallix, so that an edit of them
    counts at the next import, and to the module built, so that a rebuild
    (cmake --build BUILD_DIR --target tallix_python) does too. Returns the
    folder for sys.path."""
    package = _build_package(build_dir)
    module = "_tallix" + sysconfig.get_config_var("EXT_SUFFIX")
    if not (package / module).is_file():
        raise RuntimeError(f"the build made no {module} in {package}")
    site = build_dir / "editable"
    linked = site / _NAME
    if linked.exists():
        shutil.rmtree(linked)
    linked.mkdir(parents=True)
    for source in sorted((_ROOT / "python" / _NAME).iterdir()):
        if source.is_file():
            (linked / source.name).symlink_to(source)
    (linked / module).symlink_to(package / module)
    return site


def _write_wheel(package, wheel_directory):
    return _write_wheel_files(_package_files(package), wheel_directory)


def _write_wheel_files(files, wheel_directory):
    name = f"{_NAME}-{_version()}-{_tag()}.whl"
    info = _dist_info()
    files[f"{info}/METADATA"] = _metadata().encode()
    files[f"{info}/WHEEL"] = _wheel_file().encode()
    files[f"{info}/LICENSE"] = (_ROOT / "LICENSE").read_bytes()
    record = [_record_line(n, d) for n, d in files.items()] + [f"{info}/RECORD,,"]
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / name, "w") as z:
        for n, d in files.items():
            z.writestr(_zip_entry(n), d)
    return name


# The hooks of PEP 517.

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = pathlib.Path(metadata_directory) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    (info / "WHEEL").write_text(_wheel_file())
    return info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    build_dir = (config_settings or {}).get("build-dir")
    if build_dir:
        return _write_wheel(_build_package(pathlib.Path(build_dir).resolve()), wheel_directory)
    with tempfile.TemporaryDirectory(prefix="tallix-build-") as scratch:
        return _write_wheel(_build_package(scratch), wheel_directory)


# The hooks of PEP 660: the wheel holds a .pth file that puts the folder of
# links on sys.path.

def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    return prepare_metadata_for_build_wheel(metadata_directory, config_settings)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    build_dir = (config_settings or {}).get("build-dir") or _ROOT / "build" / "python-editable"
    site = _editable_site(pathlib.Path(build_dir).resolve())
    return _write_wheel_files({f"{_NAME}-editable.pth": f"{site}\n".encode()}, wheel_directory)


def build_sdist(sdist_directory, config_settings=None):
    """The tracked files of the checkout, with PKG-INFO."""
    base = f"{_NAME}-{_version()}"
    listed = subprocess.run(["git", "-C", _ROOT, "ls-files", "-z"], check=True,
                            capture_output=True).stdout.decode().split("\0")
    name = f"{base}.tar.gz"
    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz") as tar:
        for relative in filter(None, listed):
            tar.add(_ROOT / relative, arcname=f"{base}/{relative}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
