# make package  build the Windows setup and MSI from the Windows build:
#               build/windows/korvanel-setup.exe and build/windows/korvanel.msi
# make package SIGN_CERT=cert.pem SIGN_KEY=key.pem  also signs the programs,
#               the setup and the MSI (SIGN_CERT=file.pfx alone for PKCS#12;
#               SIGN_PASS, SIGN_TIMESTAMP: see installer/package-common.sh)

.PHONY: package

# Through the environment, so that a password never shows in make's echo.
export SIGN_CERT SIGN_KEY SIGN_PASS SIGN_TIMESTAMP

package: setup $(WINDOWS)/build.ninja
	cmake --build $(WINDOWS) --target korvanel korvanel-send korvanel-setup -j $(JOBS)
	installer/make-installer $(WINDOWS) $(WINDOWS)/korvanel-setup.exe
	installer/make-msi $(WINDOWS) $(WINDOWS)/korvanel.msi
