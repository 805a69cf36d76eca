// The start-up benchmark's reference: nothing but the dynamic loader and
// the system libraries kqhost and the journal link.
int main() { return 0; }
