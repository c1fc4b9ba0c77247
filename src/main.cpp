// morva: the show, in real time.
int main() { return 0; }
