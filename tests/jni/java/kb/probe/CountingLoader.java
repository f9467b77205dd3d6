package kb.probe;

import java.util.concurrent.atomic.AtomicInteger;

// A class loader that hands every request to the system loader and counts them, so the native
// test can see how often a call asks for a class.
public final class CountingLoader extends ClassLoader {
    private final AtomicInteger loads = new AtomicInteger();

    public CountingLoader() { super(ClassLoader.getSystemClassLoader()); }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        loads.incrementAndGet();
        return super.loadClass(name);
    }

    public int loads() { return loads.get(); }
}
