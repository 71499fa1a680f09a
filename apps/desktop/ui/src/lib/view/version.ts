// The running program's version, as `vorn --version` prints it.
export const appVersion: string = __VORN_VERSION__;
