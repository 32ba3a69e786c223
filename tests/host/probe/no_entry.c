/* A shared library that is no plug-in: it exports no module entry. */
int veltoNotAPlugin(void) { return 0; }
