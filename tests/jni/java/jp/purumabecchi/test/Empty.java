package jp.purumabecchi.test;

/** A class that exists but has none of the bridges' methods. */
public class Empty {
}
