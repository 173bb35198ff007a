; The Windows installer: the program and its bitmaps into Program Files\Lumaris,
; a Start-menu entry with the ship icon, and an uninstaller listed in
; Add/Remove Programs. tools/lumaris.sh package-windows runs
;   makensis -DVERSION=x.y.z -DSTAGE=<folder with the files> -DICON=<.ico> -DOUTFILE=<setup.exe> lumaris.nsi
; A 64-bit installer, so it needs no 32-bit Windows layer and installs the
; 64-bit program where 64-bit programs go.

!macro Require NAME
  !ifndef ${NAME}
    !error "${NAME} must be defined (makensis -D${NAME}=...)"
  !endif
!macroend
!insertmacro Require VERSION
!insertmacro Require STAGE
!insertmacro Require ICON
!insertmacro Require OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumaris"
; The files the program comes with; the uninstaller removes exactly these, so
; anything a player put in the folder stays.
!macro ForEachFile DO
  !insertmacro ${DO} "lumaris.exe"
  !insertmacro ${DO} "Test1.BMP"
  !insertmacro ${DO} "Test2.BMP"
  !insertmacro ${DO} "README.txt"
!macroend
!macro InstallFile NAME
  File "${STAGE}/${NAME}"
!macroend
!macro RemoveFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Name "Lumaris ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumaris"
Icon "${ICON}"
UninstallIcon "${ICON}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Lumaris"
VIAddVersionKey "FileDescription" "Lumaris ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" ""

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Lumaris"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro ForEachFile InstallFile
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Lumaris.lnk" "$INSTDIR\lumaris.exe" "" "$INSTDIR\lumaris.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumaris"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Lumaris"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumaris.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The folder goes last, so one who waits for it to go (the silent uninstaller
; runs from a copy and returns at once) finds everything else gone too.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Lumaris.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro ForEachFile RemoveFile
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: a player's own files keep the folder.
  RMDir "$INSTDIR"
SectionEnd
