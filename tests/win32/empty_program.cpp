// A program that does nothing, built without the stack protector: what Wine
// itself loads into any program of the C run-time, to compare zolb.exe with.
int main()
{
    return 0;
}
