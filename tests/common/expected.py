"""What an install must leave behind, written out in full here rather than taken from the
program, so that a changed byte in the program shows."""

UNINSTALL_SCRIPT = (
    b'REG DELETE "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall'
    b'\\Tindrel Velmora 1.2 DEMO" /f\n'
    b'@RD /S /Q "C:\\Program Files\\Common Files\\VST3\\Velmora_1_2_DEMO.vst3"'
)

_COMMANDS = [
    r'REG ADD "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO" /t REG_SZ /v DisplayName /d "Tindrel Velmora 1.2 DEMO" /f',
    r'REG ADD "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO" /t REG_SZ /v  InstallLocation /d "C:\Program Files\Common Files\VST3\Velmora_1_2_DEMO.vst3" /f',
    r'REG ADD "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO" /t REG_SZ /v  UninstallString /d "\"C:\Program Files\Common Files\VST3\Velmora_1_2_DEMO.vst3\uninstall.bat\"" /f',
    r'REG ADD "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO" /t REG_SZ /v  Publisher /d "Tindrel" /f',
    r'REG ADD "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO" /t REG_SZ /v  DisplayVersion /d "1.2.2" /f',
]
REGISTRATION_SCRIPT = (" " + " & ".join(_COMMANDS)).encode("ascii")

BUNDLE_WIN = r"C:\Program Files\Common Files\VST3\Velmora_1_2_DEMO.vst3"

# The uninstall entry: the key UNINSTALL_ENTRY under this key of HKEY_LOCAL_MACHINE.
UNINSTALL_PARENT_KEY = r"SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL_ENTRY = "Tindrel Velmora 1.2 DEMO"

# The five values under the uninstall key, as they are stored.
EXPECTED_VALUES = {
    "DisplayName": "Tindrel Velmora 1.2 DEMO",
    "InstallLocation": BUNDLE_WIN,
    "UninstallString": '"' + BUNDLE_WIN + r'\uninstall.bat"',
    "Publisher": "Tindrel",
    "DisplayVersion": "1.2.2",
}

# The sizes of the two payload files that ship, which the stand-ins of the tests and of
# the benchmark take.
SHIPPED_SIZES = {"module": 5189120, "uidesc": 367978}

# The installed files, below the bundle folder.
BUNDLE_FILES = {
    "module": "Contents/x86_64-win/Velmora_1_2_DEMO.vst3",
    "uidesc": "Contents/Resources/editor.uidesc",
    "uninstall": "uninstall.bat",
}

BUNDLE_TREE = [
    "Contents",
    "Contents/Resources",
    "Contents/Resources/editor.uidesc",
    "Contents/x86_64-win",
    "Contents/x86_64-win/Velmora_1_2_DEMO.vst3",
    "uninstall.bat",
]

